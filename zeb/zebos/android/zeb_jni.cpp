// The JNI plumbing of the bridge to ZebUtil: the VM and instance, descriptors, calls, strings.

#include "zeb/zebos/android/zeb_jni.h"

#include <cstdarg>
#include <cstdlib>

#include "zeb/platform/ZebText.h"

namespace {

// Carries calls from native code to the one ZebUtil object on the Java side. The VM has to be set
// first and the instance second, since keeping the instance needs an environment from the VM; both
// then stay in these two variables for every later call. A call builds its signature, turns it
// into a descriptor, looks the method up, converts the arguments, calls, and clears any Java
// exception before it touches the result. Failures end in a log line and a neutral value: false,
// an empty string or nothing.
JavaVM* javaVM = nullptr;
// Holds a global reference, because the local one a native method receives dies when that method
// returns. While it is null, lookups fail and calls return their neutral value.
jobject zebUtil = nullptr;

// The index is the type code: 5 is 'I', 9 is 'L', 10 is 'V'. 'N' also stands in for codes out of
// range; it is no JNI type letter.
constexpr const char kTypeLetters[] = "NZBCSIJFDLV";
constexpr int kMaxArrayDepth = 15;

// Reports and clears a pending Java exception; true when there was one.
bool clearedException(JNIEnv* env, const char* what) {
    // Most JNI functions must not be called while an exception is pending, so callers run this
    // right after a lookup or call. The description comes before the clearing, which leaves
    // nothing to describe.
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    __ZEBLOG(__FILE__, __LINE__)("jni: %s threw\n", what);
    return true;
}

std::wstring fromJava(JNIEnv* env, jstring text) {
    if (text == nullptr) return L"";
    // The characters are not guaranteed to end in a zero, so the length is asked for separately.
    // Each UTF-16 unit becomes one wide element, and surrogate pairs stay two elements.
    const jsize length = env->GetStringLength(text);
    const jchar* units = env->GetStringChars(text, nullptr);
    if (units == nullptr) return L"";
    std::wstring wide(units, units + length);
    env->ReleaseStringChars(text, units);
    return wide;
}

// The jvalue of each argument element, taken from the variadic arguments.
std::vector<jvalue> argumentValues(const JAVA_SIG* signature, int count, va_list arguments) {
    // count includes the return type, which has no value: a count of 3 gives 2 values, and 1 gives
    // none.
    std::vector<jvalue> values(count > 1 ? static_cast<std::size_t>(count - 1) : 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // j is a 64-bit member of the union, so this clears the narrower ones too.
        values[i].j = 0;
        // To JNI an array is an object whatever its element type, so an int array is read as a
        // jobject.
        const int type = signature[i].arrayDepth > 0 ? ZEB_JNI_OBJECT : signature[i].type;
        if (type == ZEB_JNI_INT) {
            values[i].i = va_arg(arguments, int);
        } else if (type == ZEB_JNI_OBJECT) {
            values[i].l = va_arg(arguments, jobject);
        } else {
            zeb_msgBoxUTF8("出错", "%s", "jni出错");
        }
    }
    return values;
}

// Looks the method up from the signature; null (reported) when anything is missing.
jmethodID methodFor(JNIEnv*& env, const char* name, const JAVA_SIG* signature, int count) {
    // env is handed back through the reference, so the caller uses the same environment for the
    // call; it may be null, but then the returned method is null as well.
    env = zeb_jniGetJniEnv();
    if (env == nullptr || zebUtil == nullptr) {
        __ZEBLOG(__FILE__, __LINE__)("jni: no ZebUtil for %s\n", name);
        return nullptr;
    }
    const std::vector<JAVA_SIG> elements(signature, signature + count);
    // The temporary descriptor lives until the end of this statement, long enough for the lookup.
    return zeb_jniGetZebUtilMethod(name, zeb_jniGetSig(elements).c_str());
}

// Two arguments and a boolean result give "(Ljava/lang/String;Ljava/lang/String;)Z"; no arguments
// give "()Z".
std::vector<JAVA_SIG> stringSignature(std::size_t arguments, JAVA_SIG result) {
    std::vector<JAVA_SIG> signature(arguments, JAVA_SIG{ZEB_JNI_OBJECT, 0, "java.lang.String"});
    signature.push_back(result);
    return signature;
}

// Java strings for the arguments (deleted by the destructor).
struct StringArguments {
    // Creates one local reference per argument, in order. The object must outlive the Java call
    // that reads its values.
    StringArguments(JNIEnv* env, const std::vector<std::wstring>& arguments) : env(env) {
        for (const std::wstring& argument : arguments) {
            jvalue value;
            value.l = zeb_jniGetString(argument);
            values.push_back(value);
        }
    }
    // Local references otherwise last until control returns to Java, and they would pile up over
    // many calls from a long-running native loop.
    ~StringArguments() {
        for (jvalue& value : values)
            if (value.l != nullptr) env->DeleteLocalRef(value.l);
    }
    JNIEnv* env;
    std::vector<jvalue> values;
};

}  // namespace

// ---- The VM and the instance ------------------------------------------------------------------

void zeb_jniSetJavaVM(JavaVM* vm) { javaVM = vm; }

JavaVM* zeb_jniGetJavaVM() { return javaVM; }

// An environment belongs to one thread, so it is asked for each time and not stored.
JNIEnv* zeb_jniGetJniEnv() {
    if (javaVM == nullptr) return nullptr;
    void* env = nullptr;
    const jint state = javaVM->GetEnv(&env, JNI_VERSION_1_6);
    if (state == JNI_EDETACHED) {
        if (javaVM->AttachCurrentThread(&env, nullptr) != JNI_OK) return nullptr;
    } else if (state != JNI_OK) {
        return nullptr;
    }
    return static_cast<JNIEnv*>(env);
}

// Needs zeb_jniSetJavaVM to have run before; otherwise there is no environment and the instance is
// not kept.
void zeb_jniSetZebUtil(jobject instance) {
    JNIEnv* env = zeb_jniGetJniEnv();
    if (env == nullptr) return;
    zebUtil = env->NewGlobalRef(instance);
}

jobject zeb_jniGetZebUtil() { return zebUtil; }

// ---- Descriptors and calls --------------------------------------------------------------------

std::string zeb_jniGetSig(const std::vector<JAVA_SIG>& signature) {
    std::string descriptor;
    for (std::size_t i = 0; i < signature.size(); ++i) {
        const JAVA_SIG& element = signature[i];
        // Both tests hold for a lone element, which is then the return type: void alone gives
        // "()V". An int, an int array and void give "(I[I)V".
        if (i == 0) descriptor += '(';
        if (i + 1 == signature.size()) descriptor += ')';
        for (int depth = 0; depth < element.arrayDepth && depth < kMaxArrayDepth; ++depth) descriptor += '[';
        // sizeof counts the terminating zero, hence the -1: codes 0 to 10 are known.
        const bool known = element.type >= 0 && element.type < static_cast<int>(sizeof kTypeLetters - 1);
        descriptor += known ? kTypeLetters[element.type] : 'N';
        if (element.type == ZEB_JNI_OBJECT) {
            if (element.className == nullptr || element.className[0] == '\0') {
                __ZEBLOG(__FILE__, __LINE__)("jni: an object type without its class name\n");
                zeb_msgBoxUTF8("需要类型名称", "%s", "需要类型名称");
                std::exit(0);
            }
            // The table supplies the leading 'L'; this adds the name with slashes, as descriptors
            // require.
            descriptor += zeb_stringReplaceAll(element.className, ".", "/");
            descriptor += ';';
        }
    }
    return descriptor;
}

jmethodID zeb_jniGetZebUtilMethod(const char* name, const char* descriptor) {
    JNIEnv* env = zeb_jniGetJniEnv();
    if (env == nullptr || zebUtil == nullptr) return nullptr;
    // The class is taken from the instance because FindClass, on a thread attached from native
    // code, does not see the app's own classes.
    jclass type = env->GetObjectClass(zebUtil);
    jmethodID method = env->GetMethodID(type, name, descriptor);
    // The method id stays valid without this reference, as the global reference to the instance
    // keeps the class loaded.
    env->DeleteLocalRef(type);
    // GetMethodID reports a missing method by throwing, so the exception is cleared here before
    // other JNI calls.
    if (clearedException(env, name)) return nullptr;
    return method;
}

void zeb_jniCallZebUtilVoidMethod(const char* name, const JAVA_SIG* signature, int count, ...) {
    JNIEnv* env = nullptr;
    jmethodID method = methodFor(env, name, signature, count);
    if (method == nullptr) return;
    va_list arguments;
    va_start(arguments, count);
    const std::vector<jvalue> values = argumentValues(signature, count, arguments);
    va_end(arguments);
    env->CallVoidMethodA(zebUtil, method, values.data());
    clearedException(env, name);
}

std::string zeb_jniCallZebUtilStringMethod(const char* name, const JAVA_SIG* signature, int count, ...) {
    JNIEnv* env = nullptr;
    jmethodID method = methodFor(env, name, signature, count);
    if (method == nullptr) return "";
    va_list arguments;
    va_start(arguments, count);
    const std::vector<jvalue> values = argumentValues(signature, count, arguments);
    va_end(arguments);
    // The cast is not checked: the signature's last element has to be a String.
    auto result = static_cast<jstring>(env->CallObjectMethodA(zebUtil, method, values.data()));
    // The exception is dealt with first, because converting the result makes further JNI calls.
    if (clearedException(env, name)) return "";
    std::string text = zeb_jniGetString(result);
    if (result != nullptr) env->DeleteLocalRef(result);
    return text;
}

bool zeb_callJavaBool(const char* name, const std::vector<std::wstring>& arguments) {
    const std::vector<JAVA_SIG> signature = stringSignature(arguments.size(), {ZEB_JNI_BOOLEAN, 0, nullptr});
    JNIEnv* env = nullptr;
    jmethodID method = methodFor(env, name, signature.data(), static_cast<int>(signature.size()));
    if (method == nullptr) return false;
    StringArguments values(env, arguments);
    // The value means nothing if the method threw, so it is read only after the check below.
    const jboolean result = env->CallBooleanMethodA(zebUtil, method, values.values.data());
    if (clearedException(env, name)) return false;
    return result != JNI_FALSE;
}

void zeb_callJavaVoid(const char* name, const std::vector<std::wstring>& arguments) {
    const std::vector<JAVA_SIG> signature = stringSignature(arguments.size(), {ZEB_JNI_VOID, 0, nullptr});
    JNIEnv* env = nullptr;
    jmethodID method = methodFor(env, name, signature.data(), static_cast<int>(signature.size()));
    if (method == nullptr) return;
    StringArguments values(env, arguments);
    env->CallVoidMethodA(zebUtil, method, values.values.data());
    clearedException(env, name);
}

std::string zeb_callJavaString(const char* name, const std::vector<std::wstring>& arguments) {
    const std::vector<JAVA_SIG> signature =
        stringSignature(arguments.size(), {ZEB_JNI_OBJECT, 0, "java.lang.String"});
    JNIEnv* env = nullptr;
    jmethodID method = methodFor(env, name, signature.data(), static_cast<int>(signature.size()));
    if (method == nullptr) return "";
    StringArguments values(env, arguments);
    auto result = static_cast<jstring>(env->CallObjectMethodA(zebUtil, method, values.values.data()));
    if (clearedException(env, name)) return "";
    std::string text = zeb_jniGetString(result);
    if (result != nullptr) env->DeleteLocalRef(result);
    return text;
}

std::wstring zeb_androidCallZebUtilStringMethod(const char* name) {
    // The text passes through UTF-8 and back to wide; a failed call gives an empty text.
    return zeb_utf8ToWchar(zeb_callJavaString(name, {}));
}

// ---- Strings ----------------------------------------------------------------------------------

std::string zeb_jniGetString(jstring text) {
    JNIEnv* env = zeb_jniGetJniEnv();
    return env != nullptr ? zeb_wcharToUtf8(fromJava(env, text)) : "";
}

jstring zeb_jniGetString(const std::wstring& wide) {
    JNIEnv* env = zeb_jniGetJniEnv();
    if (env == nullptr) return nullptr;
    // Each element is cut to 16 bits, so a character beyond U+FFFF must already be a surrogate
    // pair.
    const std::vector<jchar> units(wide.begin(), wide.end());
    // The length is passed along, so a zero character inside the text does not end it.
    return env->NewString(units.data(), static_cast<jsize>(units.size()));
}

// Goes through wide text because JNI's NewStringUTF expects modified UTF-8, which encodes U+0000
// and characters beyond U+FFFF differently.
jstring zeb_jniGetStringUTF8(const std::string& utf8) { return zeb_jniGetString(zeb_utf8ToWchar(utf8)); }

jstring zeb_jniGetStringGBK(const std::string& gbk) { return zeb_jniGetString(zeb_gbkToWchar(gbk)); }
