package com.blockgrin.tiles;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;

/** A ZebUtil that records every call from the native side and answers as the test says. */
public class RecordingZebUtil extends ZebUtil {
    private static final List<String> calls = Collections.synchronizedList(new ArrayList<>());
    private static final Map<String, String> answers = new ConcurrentHashMap<>();
    public static RecordingZebUtil instance;

    /** Makes the instance and registers it with the native side. */
    public static RecordingZebUtil create() {
        instance = new RecordingZebUtil();
        instance.start();
        return instance;
    }

    /** The calls since the last take, one "name(arg|arg)" a line. */
    public static String takeCalls() {
        synchronized (calls) {
            String all = String.join("\n", calls);
            calls.clear();
            return all;
        }
    }

    /** What a String or boolean method answers from now on. */
    public static void answer(String method, String value) { answers.put(method, value); }
    public static void clearAnswers() { answers.clear(); }

    // ---- The native side's entry points, as the Java side calls them ----------------------

    public String cbAppId() { return nativeGetCBAppIDOnUI(); }
    public String cbAppSignature() { return nativeGetCBAppSignatureOnUI(); }
    public String admobId() { return nativeGetAdmobIDUI(); }
    public void neverRate() { doNeverRateGL(); }

    /** The three identifiers, each asked for from its own thread at once. */
    public String idsFromThreads() throws InterruptedException {
        String[] ids = new String[3];
        Thread[] threads = {
            new Thread(() -> ids[0] = nativeGetCBAppIDOnUI()),
            new Thread(() -> ids[1] = nativeGetCBAppSignatureOnUI()),
            new Thread(() -> ids[2] = nativeGetAdmobIDUI()),
        };
        for (Thread thread : threads) thread.start();
        for (Thread thread : threads) thread.join();
        return String.join("|", ids);
    }

    // ---- Recording --------------------------------------------------------------------------

    private void record(String name, String... arguments) { calls.add(name + "(" + String.join("|", arguments) + ")"); }

    private String text(String name) {
        record(name);
        return answers.getOrDefault(name, name + "-answer");
    }

    private boolean flag(String name) {
        record(name);
        return Boolean.parseBoolean(answers.getOrDefault(name, "false"));
    }

    @Override public String getAppID() { return text("getAppID"); }
    @Override public String getDeviceID() { return text("getDeviceID"); }
    @Override public String getManufacturer() { return text("getManufacturer"); }
    @Override public String getAndroidModelType() { return text("getAndroidModelType"); }
    @Override public String getExeFile() { return text("getExeFile"); }
    @Override public String getAppTitle() { return text("getAppTitle"); }
    @Override public String getAppVersionName() { return text("getAppVersionName"); }
    @Override public String getAndroidOSType() { return text("getAndroidOSType"); }
    @Override public String getAndroidOSVersion() { return text("getAndroidOSVersion"); }
    @Override public String getLanguage() { return text("getLanguage"); }
    @Override public String getCountry() { return text("getCountry"); }
    @Override public String getTimezoneInMinute() { return text("getTimezoneInMinute"); }
    @Override public String getLocaleDate() { return text("getLocaleDate"); }
    @Override public String getLocaleTime() { return text("getLocaleTime"); }
    @Override public String getLocaleWeekDay() { return text("getLocaleWeekDay"); }
    @Override public String getSDCardPath() { return text("getSDCardPath"); }
    @Override public boolean hasSDCard() { return flag("hasSDCard"); }
    @Override public boolean isShowingCBGL() { return flag("isShowingCBGL"); }
    @Override public boolean isShowingAdmobGL() { return flag("isShowingAdmobGL"); }
    @Override public boolean canShowCBGL() { return flag("canShowCBGL"); }
    @Override public boolean canShowAdmobGL() { return flag("canShowAdmobGL"); }
    @Override public void doShowCBGL() { record("doShowCBGL"); }
    @Override public void doShowAdmobGL() { record("doShowAdmobGL"); }
    @Override public void doMsgBoxOnGL(String title, String text) { record("doMsgBoxOnGL", title, text); }
    @Override public void doRateOnGL(String appName, String storeUrl) { record("doRateOnGL", appName, storeUrl); }
    @Override public void doConfirmURLOnGL(String title, String text, String url, String yes, String no) {
        record("doConfirmURLOnGL", title, text, url, yes, no);
    }
    @Override public void doShowMoreAppsGL(String url) { record("doShowMoreAppsGL", url); }
    @Override public void doShareScreenGL(String text, String imagePath) { record("doShareScreenGL", text, imagePath); }
}
