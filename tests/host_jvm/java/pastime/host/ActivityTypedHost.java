package pastime.host;

// A host whose static activity field is declared as android.app.Activity.
public class ActivityTypedHost extends android.app.Activity {
    public static android.app.Activity gActivity;

    public static native void nativeSendMessage(String object, String method, String message);

    public int calls;
    public static void install() { gActivity = new ActivityTypedHost(); }
    public static int callCount() { return gActivity == null ? -1 : ((ActivityTypedHost) gActivity).calls; }
    public void showBanner() { calls++; }
}
