// The JNI bridge on a real JVM: the native library is the one the JVM loads, the Java side is
// the project's ZebUtil, and a recording subclass shows what reached it.

#include <gtest/gtest.h>
#include <jni.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/io/SettingsStore.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/HeadlessRunner.h"
#include "engine/runtime/SceneRunner.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "zeb/platform/ZebData.h"
#include "zeb/platform/ZebText.h"
#include "zeb/publish/ZebAd.h"
#include "zeb/publish/ZebCallback.h"
#include "zeb/publish/ZebHeartBeat.h"
#include "zeb/publish/ZebMoreApps.h"
#include "zeb/publish/ZebShare.h"
#include "zeb/zebos/ZebOs.h"
#include "zeb/zebos/android/zeb_jni.h"

namespace {

// Counts the runs of zeb_callback(), so that a test can prove that the registration happens once.
int registrations = 0;

// The plain forms of the identifiers. They are registered in base64, and the Java side has to
// receive them as written here.
const std::string kCbId = "cb-app-id-0123456789abcdef0123";
const std::string kCbSignature = "cb-signature-0123456789abcdef0123456789";

}  // namespace

// The app's registration, as the library's loader supplies it.
void zeb_callback() {
    // This function sits outside the unnamed namespace because the library has to find it by name
    // when linking.
    ++registrations;
    // This address comes back in the expected texts of the rate prompt and of the shared picture,
    // so the three must be changed together.
    zeb_set_share_url_android("Blockgrin", "https://play.google.com/store/apps/details?id=com.blockgrin.tiles");
    zeb_set_android_admob(zeb_base64EncodeString(kCbId).c_str(), zeb_base64EncodeString(kCbSignature).c_str());
}

namespace {

// One JVM for the whole program (a process can create only one), with the recording ZebUtil
// registered.
class Jvm {
public:
    // The static local is built on first use, and the language guarantees a single construction.
    // Nothing destroys the JVM, so it lasts until the process ends.
    static Jvm& instance() {
        static Jvm jvm;
        return jvm;
    }
    // Asked for anew each time, since a JNIEnv is valid only on the thread it belongs to.
    JNIEnv* env() { return zeb_jniGetJniEnv(); }

    // Returns the calls recorded since the last take and starts afresh. Calls are separated by
    // line breaks and written as method(first|second). The local reference is deleted by hand,
    // because this native thread does not return to Java, which would otherwise release it.
    std::string takeCalls() {
        auto calls = static_cast<jstring>(env()->CallStaticObjectMethod(recording_, takeCalls_));
        checked();
        std::string text = zeb_jniGetString(calls);
        env()->DeleteLocalRef(calls);
        return text;
    }
    // Sets what a Java method returns from now on, until clearAnswers(). Booleans are given as
    // text too, such as "true" for hasSDCard. A text method without an answer returns its own name
    // followed by "-answer".
    void answer(const std::string& method, const std::string& value) {
        jstring name = zeb_jniGetStringUTF8(method);
        jstring text = zeb_jniGetStringUTF8(value);
        env()->CallStaticVoidMethod(recording_, answer_, name, text);
        checked();
        env()->DeleteLocalRef(name);
        env()->DeleteLocalRef(text);
    }
    void clearAnswers() {
        env()->CallStaticVoidMethod(recording_, clearAnswers_);
        checked();
    }
    // A Java exception in a test's own call fails the test.
    void checked() {
        // A pending exception has to be cleared before other JNI calls are made, so it is printed,
        // cleared and turned into a test failure here.
        if (!env()->ExceptionCheck()) return;
        env()->ExceptionDescribe();
        env()->ExceptionClear();
        ADD_FAILURE() << "Java exception";
    }
    // Calls a no-argument instance method of the registered object (void or String).
    void call(const char* name) {
        jmethodID method = env()->GetMethodID(recording_, name, "()V");
        env()->CallVoidMethod(object_, method);
        checked();
    }
    // An exception becomes the text "<threw>", which makes the caller's comparison fail and show
    // the reason. It is cleared first, so that later calls can go on.
    std::string callString(const char* name) {
        jmethodID method = env()->GetMethodID(recording_, name, "()Ljava/lang/String;");
        auto result = static_cast<jstring>(env()->CallObjectMethod(object_, method));
        if (env()->ExceptionCheck()) {
            env()->ExceptionDescribe();
            env()->ExceptionClear();
            return "<threw>";
        }
        std::string text = zeb_jniGetString(result);
        env()->DeleteLocalRef(result);
        return text;
    }
    // The global reference stays owned by this class; callers must not delete it.
    jobject object() const { return object_; }

private:
    // Starts the JVM and looks up everything the helpers need. A failure aborts the program,
    // because no Bridge test could run without it.
    Jvm() {
        const std::string classPath = std::string("-Djava.class.path=") + BLOCKGRIN_JAVA_CLASSPATH;
        const std::string library = std::string("-Dblockgrin.jni=") + BLOCKGRIN_JNI_LIBRARY;
        // The options point into the two strings above, which must therefore live until the JVM is
        // created. -Xcheck:jni makes the JVM check how JNI is used, and -Xrs makes it use fewer
        // operating system signals.
        JavaVMOption options[] = {{const_cast<char*>(classPath.c_str()), nullptr},
                                  {const_cast<char*>(library.c_str()), nullptr},
                                  {const_cast<char*>("-Xcheck:jni"), nullptr},
                                  {const_cast<char*>("-Xrs"), nullptr}};
        // Zeroing also leaves ignoreUnrecognized false, so a JVM that does not know one of the
        // options refuses to start.
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = sizeof options / sizeof options[0];
        args.options = options;
        JavaVM* vm = nullptr;
        void* env = nullptr;
        if (JNI_CreateJavaVM(&vm, &env, &args) != JNI_OK) std::abort();
        // Uses the environment from the creation call, so the constructor does not depend on the
        // bridge already knowing the VM.
        auto* jni = static_cast<JNIEnv*>(env);
        jclass local = jni->FindClass("com/blockgrin/tiles/RecordingZebUtil");
        if (local == nullptr) {
            jni->ExceptionDescribe();
            std::abort();
        }
        // FindClass returns a local reference, but the class is used by all later tests, so a
        // global one is kept. It also keeps the class loaded, which the method ids below depend
        // on.
        recording_ = static_cast<jclass>(jni->NewGlobalRef(local));
        takeCalls_ = jni->GetStaticMethodID(recording_, "takeCalls", "()Ljava/lang/String;");
        answer_ = jni->GetStaticMethodID(recording_, "answer", "(Ljava/lang/String;Ljava/lang/String;)V");
        clearAnswers_ = jni->GetStaticMethodID(recording_, "clearAnswers", "()V");
        jmethodID create = jni->GetStaticMethodID(recording_, "create", "()Lcom/blockgrin/tiles/RecordingZebUtil;");
        jobject made = jni->CallStaticObjectMethod(recording_, create);
        if (jni->ExceptionCheck()) {
            jni->ExceptionDescribe();
            std::abort();
        }
        // Made global for the same reason. It is the object the bridge holds as its ZebUtil, as
        // the first Bridge test confirms.
        object_ = jni->NewGlobalRef(made);
    }

    jclass recording_ = nullptr;
    jobject object_ = nullptr;
    jmethodID takeCalls_ = nullptr;
    jmethodID answer_ = nullptr;
    jmethodID clearAnswers_ = nullptr;
};

// Gives each test the same start: no answers left from another test, a known app id and version,
// the registration done, an empty call log and a settings store of its own.
class Bridge : public ::testing::Test {
protected:
    void SetUp() override {
        Jvm& jvm = Jvm::instance();
        jvm.clearAnswers();
        // The answers must be in place before the registration below, which asks for the app id.
        // The version "2.0" later forms part of a settings key.
        jvm.answer("getAppID", "com.blockgrin.tiles");
        jvm.answer("getAppVersionName", "2.0");
        zeb_call_callback();  // the one registration asks for the app id
        // Throws away the calls made during set-up, so that they do not appear in a test's
        // expected list.
        jvm.takeCalls();
        // mkdtemp() writes the final name over the six X characters, so it needs a writable array.
        char pattern[] = "/tmp/blockgrin-jni-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // A new store for each test keeps one test's never-rate choice from reaching the next.
        engine::SettingsStore::instance().open(dir_ + "/settings.store");
    }
    // The directory can hold more than the store: the share test also uses it as the SD card.
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string dir_;
};

std::wstring w(const char* utf8) { return zeb_utf8ToWchar(utf8); }

// The last entry of a signature is the return type and those before it are the parameters, so a
// single entry means a method without parameters. The second field is the array depth, one bracket
// per level: an int of depth 2 and then void give ([[I)V. Dots in class names become slashes.
TEST(JniSignature, DescriptorsOfEveryShape) {
    const JAVA_SIG text{ZEB_JNI_OBJECT, 0, "java.lang.String"};
    struct Case {
        std::vector<JAVA_SIG> signature;
        const char* descriptor;
    };
    const Case cases[] = {
        {{text, text, {ZEB_JNI_VOID, 0, nullptr}}, "(Ljava/lang/String;Ljava/lang/String;)V"},
        {{{ZEB_JNI_BOOLEAN, 0, nullptr}}, "()Z"},
        {{text}, "()Ljava/lang/String;"},
        {{{ZEB_JNI_INT, 2, nullptr}, {ZEB_JNI_VOID, 0, nullptr}}, "([[I)V"},
        {{{ZEB_JNI_BYTE, 0, nullptr}, {ZEB_JNI_CHAR, 0, nullptr}, {ZEB_JNI_SHORT, 0, nullptr},
          {ZEB_JNI_LONG, 0, nullptr}, {ZEB_JNI_FLOAT, 0, nullptr}, {ZEB_JNI_DOUBLE, 1, nullptr},
          {ZEB_JNI_OBJECT, 1, "android.graphics.Bitmap"}},
         "(BCSJF[D)[Landroid/graphics/Bitmap;"},
        {{{ZEB_JNI_INT, 20, nullptr}}, "()[[[[[[[[[[[[[[[I"},  // at most 15 levels
    };
    for (const Case& c : cases) EXPECT_EQ(zeb_jniGetSig(c.signature), c.descriptor);
}

TEST(JniSignatureDeathTest, ObjectWithoutClassNameEndsTheProcessWithStatusZero) {
    // In this style the statement runs in a newly started copy of the program and not directly
    // after a fork, which matters in a program that may have JVM threads running. The exit ends
    // only that copy.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(zeb_jniGetSig({{ZEB_JNI_OBJECT, 0, nullptr}}), ::testing::ExitedWithCode(0), "");
}

TEST_F(Bridge, InitRegistersTheInstanceAndTheVm) {
    ASSERT_NE(zeb_jniGetJavaVM(), nullptr);
    ASSERT_NE(zeb_jniGetZebUtil(), nullptr);
    // Two references to one Java object may differ as pointers, so the JVM has to compare them.
    EXPECT_TRUE(Jvm::instance().env()->IsSameObject(zeb_jniGetZebUtil(), Jvm::instance().object()));
}

TEST_F(Bridge, OsLayerCallsReachTheirJavaMethodsWithTheirArguments) {
    Jvm& jvm = Jvm::instance();
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas capture nothing; whatever a case
        // needs is written inside it.
        void (*call)();
        const char* calls;
    };
    // The log is compared as UTF-8, whichever encoding the function takes: wide text for the
    // message box, GBK for the rate and promotion titles. The order within a case counts too, so
    // the ad state must ask for CB before Admob.
    const Case cases[] = {
        {"message box", [] { zeb_osMsgBox(w("标题"), w("正文 ✓")); }, "doMsgBoxOnGL(标题|正文 ✓)"},
        {"GBK message", [] { zeb_msgBoxUTF8("出错", "第%d行", 3); }, "doMsgBoxOnGL(出错|第3行)"},
        {"rate", [] { zeb_osRate(zeb_utf8ToGbk("方块"), "https://s/details?id=a"); },
         "doRateOnGL(方块|https://s/details?id=a)"},
        {"rate prompt", [] { zeb_osShowRate(); },
         "doRateOnGL(Blockgrin|https://play.google.com/store/apps/details?id=com.blockgrin.tiles)"},
        {"promotion", [] { zeb_osConfirmURL(zeb_utf8ToGbk("试试"), "Fun", "https://e.com/a", "Yes", zeb_utf8ToGbk("不")); },
         "doConfirmURLOnGL(试试|Fun|https://e.com/a|Yes|不)"},
        {"promotion without a web page", [] { zeb_osConfirmURL("T", "X", "intent://x", "Y", "N"); }, ""},
        {"more apps", [] { zeb_adShowMoreApps(); },
         "doShowMoreAppsGL(https://play.google.com/store/apps/developer?id=Blockgrin+Games)"},
        {"privacy", [] { zeb_show_privacypolicy(); },
         "getAppID()\ndoShowMoreAppsGL(https://blockgrin.github.io/privacy.html)"},
        {"no SD card", [] { zeb_shareScreenText("look"); }, "hasSDCard()\ndoMsgBoxOnGL(Need SDCard|Need SDCard)"},
        {"ad state", [] { zeb_canShowAd(); }, "isShowingCBGL()\nisShowingAdmobGL()"},
        {"networks", [] { zeb_osCanShowCB(), zeb_osCanShowAdmob(), zeb_osShowCB(), zeb_osShowAdmob(); },
         "canShowCBGL()\ncanShowAdmobGL()\ndoShowCBGL()\ndoShowAdmobGL()"},
        {"missing method", [] { zeb_callJavaVoid("noSuchMethod", {L"x"}); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
        // Checked before the log is read, since a pending exception would disturb that call. It
        // matters most for the missing method, whose failed lookup must not leave an exception
        // behind.
        EXPECT_FALSE(jvm.env()->ExceptionCheck());
        EXPECT_EQ(jvm.takeCalls(), c.calls);
    }
}

TEST_F(Bridge, AdDecisionShowsTheNetworkThatCanShow) {
    Jvm& jvm = Jvm::instance();
    // Both are set to zero so that timing does not hold the ad back and the answers of the
    // networks decide.
    ZEB_AD_INFO::getInstance()->record.bootHappyTime = 0;
    ZEB_AD_INFO::getInstance()->record.secBetweenAd = 0;
    // Only Admob is told to say yes; the other network keeps the default answer.
    jvm.answer("canShowAdmobGL", "true");
    zeb_adShowAdEx(true, false, true, true, true);
    // The log is searched, not compared as a whole, because the decision also makes calls that
    // only ask for a state.
    const std::string calls = jvm.takeCalls();
    EXPECT_NE(calls.find("doShowAdmobGL()"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("doShowCBGL()"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("doRateOnGL"), std::string::npos) << calls;
}

TEST_F(Bridge, ShareSavesAHalfSizeJpegOnTheSdCardAndHandsItOver) {
    // The screen is 200 x 100, so the half-size picture must be 100 x 50.
    engine::HeadlessRunner runner(engine::Size(200, 100));
    std::unique_ptr<engine::Renderer> renderer = engine::Renderer::createOffscreen(200, 100);
    ASSERT_TRUE(renderer);
    renderer->attachToSceneRunner();
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create(engine::Color4B(0, 200, 0, 255), 200, 100));
    runner.runScene(scene);
    // A frame has to be drawn before sharing, since the picture is taken from the screen.
    runner.stepFrames(1);

    Jvm& jvm = Jvm::instance();
    jvm.answer("hasSDCard", "true");
    // The test's own directory plays the SD card, so TearDown() removes the picture as well.
    jvm.answer("getSDCardPath", dir_);
    zeb_shareScreen();
    // The scene runner is a single shared object that outlives this test, so it must drop the
    // renderer before the local pointer destroys it.
    engine::SceneRunner::instance().setRenderer(nullptr);
    const std::string path = dir_ + "/_screen_.jpg";
    EXPECT_EQ(jvm.takeCalls(), "hasSDCard()\ngetSDCardPath()\ndoShareScreenGL(Check out Blockgrin on Google Play! "
                               "https://play.google.com/store/apps/details?id=com.blockgrin.tiles|" +
                                   path + ")");
    engine::Image* image = engine::Image::create();
    ASSERT_TRUE(image->initWithImageFile(path));
    EXPECT_EQ(image->getWidth(), 100);
    EXPECT_EQ(image->getHeight(), 50);
    // The centre of the small picture. Red is in the lowest byte and green in the next. The layer
    // was drawn with red 0 and green 200, and JPEG changes colours slightly, so the checks allow a
    // margin.
    const std::uint32_t pixel = image->pixelAt(50, 25);
    EXPECT_LT(pixel & 0xFF, 20u);
    EXPECT_GT((pixel >> 8) & 0xFF, 180u);
}

TEST_F(Bridge, DeviceFactsAndHeartBeatParametersComeFromTheirJavaMethods) {
    Jvm& jvm = Jvm::instance();
    // One answer is followed on two routes: as wide text from the platform function and as GBK in
    // the heartbeat parameters.
    jvm.answer("getLocaleWeekDay", "星期三");
    EXPECT_EQ(zeb_platform_get_localeweekday(), w("星期三"));
    const ZebHttpMap parameters = zeb_httpHeartBeatParameters();
    EXPECT_EQ(parameters.at("os_localeweekday"), zeb_utf8ToGbk("星期三"));
    // The default answer contains the method name, so it proves which Java method filled the
    // parameter.
    EXPECT_EQ(parameters.at("device_model"), "getAndroidModelType-answer");
    EXPECT_EQ(parameters.at("os_timezone"), "getTimezoneInMinute-answer");
    EXPECT_EQ(parameters.at("zeb_minor"), "406");
    const std::string calls = jvm.takeCalls();
    // Only the presence of each call is checked, not the order. The brackets added to the name
    // keep a longer method name from matching.
    for (const char* method : {"getAppID", "getDeviceID", "getManufacturer", "getAndroidModelType", "getExeFile",
                               "getAppTitle", "getAppVersionName", "getAndroidOSType", "getAndroidOSVersion",
                               "getLanguage", "getCountry", "getTimezoneInMinute", "getLocaleDate", "getLocaleTime"})
        EXPECT_NE(calls.find(std::string(method) + "()"), std::string::npos) << method;
}

TEST_F(Bridge, StringsCrossBothWaysWithEveryCharacter) {
    JNIEnv* env = Jvm::instance().env();
    // Beyond U+FFFF and U+0000: the JVM's "modified UTF-8" would mangle both.
    const std::string utf8 = std::string("é中😀") + '\0' + "z";
    jstring text = zeb_jniGetStringUTF8(utf8);
    // Java counts UTF-16 units: one each for é and 中, two for the emoji, one for the zero
    // character and one for z, which makes 6.
    EXPECT_EQ(env->GetStringLength(text), 6);
    EXPECT_EQ(zeb_jniGetString(text), utf8);
    env->DeleteLocalRef(text);

    jstring gbk = zeb_jniGetStringGBK(zeb_utf8ToGbk("中文"));
    EXPECT_EQ(zeb_jniGetString(gbk), "中文");
    env->DeleteLocalRef(gbk);

    // The two halves are given as separate wide characters, even where wchar_t could hold the
    // whole character in one. They have to arrive in Java as one emoji.
    jstring wide = zeb_jniGetString(std::wstring(L"\xD83D\xDE00"));  // a surrogate pair
    EXPECT_EQ(zeb_jniGetString(wide), "😀");
    env->DeleteLocalRef(wide);
    // The cast makes clear that the jstring form is meant; a null reference is allowed input
    // there.
    EXPECT_EQ(zeb_jniGetString(static_cast<jstring>(nullptr)), "");
}

TEST_F(Bridge, EntryPointsPauseResumeIdentifiersAndNeverRate) {
    Jvm& jvm = Jvm::instance();
    // The calls go into the Java object, and its native methods lead back into the library, so
    // pausing is checked on the engine itself.
    jvm.call("pause");
    EXPECT_TRUE(engine::SceneRunner::instance().isPaused());
    jvm.call("resume");
    EXPECT_FALSE(engine::SceneRunner::instance().isPaused());

    // SetUp() has already registered, so the library's state and the counter are reset together to
    // make the registration due once more.
    zeb_callbackResetForTests();
    registrations = 0;
    // The three identifiers come back joined by bars. The library hands out its key in base64, so
    // it is decoded for the comparison with the plain text from Java.
    EXPECT_EQ(jvm.callString("idsFromThreads"),
              kCbId + "|" + kCbSignature + "|" + zeb_base64DecodeString(zeb_get_admob_key()));
    EXPECT_EQ(registrations, 1);  // once, whichever thread came first
    // A later request finds the registration done, so the counter must stay at 1.
    EXPECT_EQ(jvm.callString("cbAppId"), kCbId);
    EXPECT_EQ(registrations, 1);

    // The new store holds no choice yet, so rating is still wanted. neverRate then stores a flag
    // under the version name followed by NeverRate, so the choice is tied to version 2.0.
    EXPECT_TRUE(zeb_isNeedRate());
    jvm.call("neverRate");
    EXPECT_FALSE(zeb_isNeedRate());
    EXPECT_TRUE(engine::SettingsStore::instance().getBoolForKey("2.0NeverRate"));
}

}  // namespace
