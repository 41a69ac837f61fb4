#pragma once
// The bridge to the Java side of the app: one utility class, ZebUtil, whose single instance
// registers itself through "nativeInitOnGL". Every call goes to that instance's methods on the
// engine's main (GL) thread; only the three identifier entry points run on Java's UI thread.
//
// Strings cross as Java strings built from UTF-16, so every character survives both ways (the
// characters beyond U+FFFF and U+0000 included). Narrow texts are UTF-8 unless the name says GBK.

#include <jni.h>

#include <string>
#include <vector>

// One element of a method signature: type code, array depth (0 for none, at most 15 are
// written) and, for objects only, the dotted class name ("java.lang.String"). Type codes index
// "NZBCSIJFDLV": 1 boolean, 2 byte, 3 char, 4 short, 5 int, 6 long, 7 float, 8 double, 9 object,
// 10 void. A signature lists the arguments first and the return type last.
struct JAVA_SIG {
    int type;
    int arrayDepth;
    const char* className;
};

enum : int {
    ZEB_JNI_BOOLEAN = 1,
    ZEB_JNI_BYTE = 2,
    ZEB_JNI_CHAR = 3,
    ZEB_JNI_SHORT = 4,
    ZEB_JNI_INT = 5,
    ZEB_JNI_LONG = 6,
    ZEB_JNI_FLOAT = 7,
    ZEB_JNI_DOUBLE = 8,
    ZEB_JNI_OBJECT = 9,
    ZEB_JNI_VOID = 10,
};

// ---- The VM and the instance ------------------------------------------------------------------

void zeb_jniSetJavaVM(JavaVM* vm);
JavaVM* zeb_jniGetJavaVM();
// The calling thread's environment (the thread is attached to the VM when it is not yet); null
// without a VM.
JNIEnv* zeb_jniGetJniEnv();
// Keeps a new global reference to the instance (nothing without an environment).
void zeb_jniSetZebUtil(jobject zebUtil);
jobject zeb_jniGetZebUtil();

// ---- Descriptors and calls --------------------------------------------------------------------

// The JNI descriptor of a signature: "(" before the first element, ")" before the last, each
// element as its array brackets, its letter and, for objects, "L" + slashed class name + ";".
// An object element without a class name is a programming error: it shows the message box
// "需要类型名称" and ends the process with status 0.
std::string zeb_jniGetSig(const std::vector<JAVA_SIG>& signature);
// The instance method of ZebUtil (looked up on every call); null, with the Java exception
// cleared, when there is none.
jmethodID zeb_jniGetZebUtilMethod(const char* name, const char* descriptor);
// Call a method whose arguments are ints (code 5, passed as int) and objects (code 9, passed as
// jobject), one variadic argument per argument element. Another code shows "出错" / "jni出错" and
// leaves that argument zero. A missing method or a Java exception is logged and gives "".
void zeb_jniCallZebUtilVoidMethod(const char* name, const JAVA_SIG* signature, int count, ...);
std::string zeb_jniCallZebUtilStringMethod(const char* name, const JAVA_SIG* signature, int count, ...);

// Call a method whose arguments are all Strings (given as wide strings) and that returns
// boolean, nothing or a String (as UTF-8).
bool zeb_callJavaBool(const char* name, const std::vector<std::wstring>& arguments);
void zeb_callJavaVoid(const char* name, const std::vector<std::wstring>& arguments);
std::string zeb_callJavaString(const char* name, const std::vector<std::wstring>& arguments);
// A no-argument String method's result as a wide string.
std::wstring zeb_androidCallZebUtilStringMethod(const char* name);

// ---- Strings ----------------------------------------------------------------------------------

// A Java string as UTF-8 ("" for null).
std::string zeb_jniGetString(jstring text);
// New Java strings from UTF-8, from wide text and from GBK (local references).
jstring zeb_jniGetStringUTF8(const std::string& utf8);
jstring zeb_jniGetString(const std::wstring& wide);
jstring zeb_jniGetStringGBK(const std::string& gbk);

// ---- Android-only parts of the OS layer -------------------------------------------------------

bool zeb_androidHasSDCard();
// The SD-card folder (UTF-8).
std::string zeb_androidGetSDCard();
