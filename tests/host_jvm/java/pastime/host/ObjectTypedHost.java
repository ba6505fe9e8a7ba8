package pastime.host;

// A host whose static activity field is declared as Object.
public class ObjectTypedHost {
    public static Object gActivity;

    public static native void nativeSendMessage(String object, String method, String message);

    public int calls;
    public static void install() { gActivity = new ObjectTypedHost(); }
    public static int callCount() { return gActivity == null ? -1 : ((ObjectTypedHost) gActivity).calls; }
    public void showBanner() { calls++; }
}
