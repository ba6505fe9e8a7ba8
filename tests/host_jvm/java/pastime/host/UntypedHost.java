package pastime.host;

// A host whose activity field has a type the bridge does not take.
public class UntypedHost {
    public static String gActivity;

    public static native void nativeSendMessage(String object, String method, String message);
}
