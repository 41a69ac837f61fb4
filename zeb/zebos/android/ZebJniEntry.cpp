// The native methods of ZebUtil: what the Java side calls. They sit apart from the plumbing
// because they reach up into the publishing services (the ad identifiers, never-rate).

#include <jni.h>

#include "engine/runtime/SceneRunner.h"
#include "zeb/platform/ZebData.h"
#include "zeb/publish/ZebCallback.h"
#include "zeb/publish/ZebShare.h"
#include "zeb/zebos/android/zeb_jni.h"

// The mangled name prefix of ZebUtil's native methods, from its Java package (the app id); the
// build passes it (zeb/CMakeLists.txt).
#ifndef ZEB_JNI_CLASS
#define ZEB_JNI_CLASS Java_com_blockgrin_tiles_ZebUtil
#endif
#define ZEB_JNI_JOIN(prefix, method) prefix##_##method
#define ZEB_JNI_NAME(prefix, method) ZEB_JNI_JOIN(prefix, method)

namespace {

jstring unscrambled(const std::string& scrambled) { return zeb_jniGetStringUTF8(zeb_base64DecodeString(scrambled)); }

}  // namespace

extern "C" {

JNIEXPORT void JNICALL ZEB_JNI_NAME(ZEB_JNI_CLASS, nativeInitOnGL)(JNIEnv* env, jobject self) {
    JavaVM* vm = nullptr;
    if (env->GetJavaVM(&vm) != JNI_OK) return;
    zeb_jniSetJavaVM(vm);
    zeb_jniSetZebUtil(self);
}

JNIEXPORT void JNICALL ZEB_JNI_NAME(ZEB_JNI_CLASS, nativePauseOnGL)(JNIEnv*, jobject) {
    engine::SceneRunner::instance().pause();
}

JNIEXPORT void JNICALL ZEB_JNI_NAME(ZEB_JNI_CLASS, nativeResumeOnGL)(JNIEnv*, jobject) {
    engine::SceneRunner::instance().resume();
}

JNIEXPORT jstring JNICALL ZEB_JNI_NAME(ZEB_JNI_CLASS, nativeGetCBAppIDOnUI)(JNIEnv*, jobject) {
    return unscrambled(zeb_get_cb_key());
}

JNIEXPORT jstring JNICALL ZEB_JNI_NAME(ZEB_JNI_CLASS, nativeGetCBAppSignatureOnUI)(JNIEnv*, jobject) {
    return unscrambled(zeb_get_cb_sign());
}

JNIEXPORT jstring JNICALL ZEB_JNI_NAME(ZEB_JNI_CLASS, nativeGetAdmobIDUI)(JNIEnv*, jobject) {
    return unscrambled(zeb_get_admob_key());
}

JNIEXPORT void JNICALL ZEB_JNI_NAME(ZEB_JNI_CLASS, doNeverRateGL)(JNIEnv*, jobject) { zeb_setNeverRate(); }

}  // extern "C"
