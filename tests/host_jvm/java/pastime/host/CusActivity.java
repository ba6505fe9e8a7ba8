package pastime.host;

import java.util.ArrayList;
import java.util.List;

// A stand-in for the Android host activity: the same class name, static
// field and method names, recording every call with its argument types and
// answering the configuration values. A rewarded video is answered from
// another thread, as a real host answers from its own.
public class CusActivity {
    public static CusActivity gActivity;

    public static native void nativeSendMessage(String object, String method, String message);

    private final List<String> calls = new ArrayList<>();
    private String receiverObject;
    private String receiverMethod;
    public boolean videoCompletes = true;

    public static void install() { gActivity = new CusActivity(); }
    public static void uninstall() { gActivity = null; }

    public static synchronized String callLog() {
        return gActivity == null ? "" : String.join("\n", gActivity.calls);
    }

    private synchronized void record(String method, Object... args) {
        StringBuilder b = new StringBuilder(method).append('(');
        for (int i = 0; i < args.length; i++) {
            if (i > 0) b.append(", ");
            b.append(args[i].getClass().getSimpleName()).append(' ').append(args[i]);
        }
        calls.add(b.append(')').toString());
    }

    public void setHostInfo(String name, String method) {
        record("setHostInfo", name, method);
        receiverObject = name;
        receiverMethod = method;
    }

    public void showVideoAd(String reason) {
        record("showVideoAd", reason);
        if (!videoCompletes) return;
        Thread t = new Thread(() -> nativeSendMessage(receiverObject, receiverMethod, reason));
        t.start();
        try { t.join(); } catch (InterruptedException e) { Thread.currentThread().interrupt(); }
    }

    public void vibrator(long ms) { record("vibrator", ms); }
    public void report(String key) { record("report", key); }
    public void report(String key, String value) { record("report", key, value); }
    public void xxBackPressed() { record("xxBackPressed"); }
    public void moreGames() { record("moreGames"); }
    public void gotoYinsiActivity() { record("gotoYinsiActivity"); }
    public void gotoFuwuxieyiActivity() { record("gotoFuwuxieyiActivity"); }
    public void initAds() { record("initAds"); }
    public void showBanner() { record("showBanner"); }
    public void hideBanner() { record("hideBanner"); }
    public void showDialogAd() { record("showDialogAd"); }
    public void hideDialogAd() { record("hideDialogAd"); }
    public void showBigNativeAd() { record("showBigNativeAd"); }
    public void showSingleDialogAd() { record("showSingleDialogAd"); }
    public void showInterVideoAd() { record("showInterVideoAd"); }
    public void showNextLevelAd() { record("showNextLevelAd"); }
    public void checkResumeAd() { record("checkResumeAd"); }
    public void showSystemIInterstitialAd() { record("showSystemIInterstitialAd"); }
    public void showSystemBanner() { record("showSystemBanner"); }
    public void hideSystemBanner() { record("hideSystemBanner"); }
    public void logPassLevelCount() { record("logPassLevelCount"); }
    public void startLevel(String id) { record("startLevel", id); }
    public void finishLevel(String id) { record("finishLevel", id); }
    public void failLevel(String id) { record("failLevel", id); }

    public int nextLevelCPAdsStart() { record("nextLevelCPAdsStart"); return 4; }
    public int nextLevelCPAds() { record("nextLevelCPAds"); return 2; }
    public int gameRefreshCPAds() { record("gameRefreshCPAds"); return 3; }
    public int mapCoins() { record("mapCoins"); return 1; }
    public int mapCoinsStartLevel() { record("mapCoinsStartLevel"); return 5; }
    public int unlockRunModeLevel() { record("unlockRunModeLevel"); return 20; }
    public int passLevelAds() { record("passLevelAds"); return 6; }
    public boolean isInExam() { record("isInExam"); return false; }
}
