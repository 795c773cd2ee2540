package qx.zoo;

// The library's start entry as the phone's Java side declares it: called once,
// when the native part starts, after System.loadLibrary("zoo").
public final class ZooLibrary {
    private ZooLibrary() {}

    public static native void startLibrary();
}
