package com.blockgrin.tiles;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.text.DateFormat;
import java.text.SimpleDateFormat;
import java.util.Date;
import java.util.Locale;
import java.util.TimeZone;
import java.util.UUID;

/**
 * The app's utility class for the native framework. One instance registers itself with
 * {@link #start()}; every method below is called by the native side on the GL thread.
 */
public class ZebUtil {
    static {
        // -Dblockgrin.jni=/path/to/libblockgrin_jni.so, else the library on java.library.path.
        String path = System.getProperty("blockgrin.jni");
        if (path != null) {
            System.load(path);
        } else {
            System.loadLibrary("blockgrin_jni");
        }
    }

    /** Registers this instance with the native side; must come before every other call. */
    public void start() {
        nativeInitOnGL();
    }

    // ---- Native methods --------------------------------------------------------------------

    protected native void nativeInitOnGL();
    protected native void nativePauseOnGL();
    protected native void nativeResumeOnGL();
    /** The ad identifiers, unscrambled (UI thread). */
    protected native String nativeGetCBAppIDOnUI();
    protected native String nativeGetCBAppSignatureOnUI();
    protected native String nativeGetAdmobIDUI();
    /** The user declined rating this version. */
    protected native void doNeverRateGL();

    /** The app went to the background, or came back. */
    public void pause() { nativePauseOnGL(); }
    public void resume() { nativeResumeOnGL(); }

    // ---- Device and app facts ---------------------------------------------------------------

    public String getAppID() { return ZebUtil.class.getPackage().getName(); }

    /** A random identifier kept beside the app's files, never a hardware serial. */
    public String getDeviceID() {
        File file = new File(getSDCardPath(), "zeb-device-id");
        try {
            if (file.isFile()) {
                String id = new String(Files.readAllBytes(file.toPath()), StandardCharsets.UTF_8).trim();
                if (!id.isEmpty()) return id;
            }
            String id = UUID.randomUUID().toString().replace("-", "");
            Files.write(file.toPath(), id.getBytes(StandardCharsets.UTF_8));
            return id;
        } catch (IOException e) {
            return "";
        }
    }

    public String getManufacturer() { return System.getProperty("java.vendor", ""); }
    public String getAndroidModelType() { return System.getProperty("os.arch", ""); }
    public String getExeFile() { return "blockgrin.apk"; }
    public String getAppTitle() { return "Blockgrin"; }
    public String getAppVersionName() { return "1.0"; }
    public String getAndroidOSType() { return System.getProperty("os.name", ""); }
    public String getAndroidOSVersion() { return System.getProperty("os.version", ""); }
    public String getLanguage() { return Locale.getDefault().getLanguage(); }
    public String getCountry() { return Locale.getDefault().getCountry(); }

    public String getTimezoneInMinute() {
        return Integer.toString(TimeZone.getDefault().getOffset(System.currentTimeMillis()) / 60000);
    }

    public String getLocaleDate() { return DateFormat.getDateInstance(DateFormat.MEDIUM).format(new Date()); }
    public String getLocaleTime() { return DateFormat.getTimeInstance(DateFormat.MEDIUM).format(new Date()); }
    public String getLocaleWeekDay() { return new SimpleDateFormat("EEEE").format(new Date()); }

    /** A writable folder for shared files. */
    public String getSDCardPath() { return System.getProperty("java.io.tmpdir"); }

    public boolean hasSDCard() {
        File folder = new File(getSDCardPath());
        return folder.isDirectory() && folder.canWrite();
    }

    // ---- Ads: no network on a plain JVM -------------------------------------------------------

    public boolean isShowingCBGL() { return false; }
    public boolean isShowingAdmobGL() { return false; }
    public boolean canShowCBGL() { return false; }
    public boolean canShowAdmobGL() { return false; }
    public void doShowCBGL() {}
    public void doShowAdmobGL() {}

    // ---- Dialogs, pages, sharing --------------------------------------------------------------

    public void doMsgBoxOnGL(String title, String text) { System.err.println("[" + title + "] " + text); }

    /** The rate prompt; its "never" choice calls {@link #doNeverRateGL()}. */
    public void doRateOnGL(String appName, String storeUrl) {
        System.err.println("rate " + appName + ": " + storeUrl);
    }

    /** A two-button dialog that opens the URL on yes. */
    public void doConfirmURLOnGL(String title, String text, String url, String yes, String no) {
        System.err.println("[" + title + "] " + text + " (" + yes + " / " + no + ") " + url);
    }

    public void doShowMoreAppsGL(String url) { System.err.println("open " + url); }

    public void doShareScreenGL(String text, String imagePath) {
        System.err.println("share " + imagePath + ": " + text);
    }
}
