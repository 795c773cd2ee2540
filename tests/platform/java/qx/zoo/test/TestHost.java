package qx.zoo.test;

// The natives of the test host library (libzoo_testhost.so): the engine
// started headless, frames stepped, and the library's wrappers and bridge
// called with texts given as UTF-8 bytes.
final class TestHost {
    private TestHost() {}

    static native boolean launch(String resources, String dataFolder);
    static native void shutdown();
    static native void step(int frames);
    static native long frames();
    static native boolean logged(String fragment);

    static native void callWrapper(int which, byte[] text);
    static native byte[] query(int action, byte[] argument);

    static native void requestAnswer(int tag);
    static native int answerCount();
    static native int answerResult(int index);
    static native byte[] answerData(int index);

    static native void listen(String name);
    static native int eventCount();
    static native byte[] eventValue(int index);

    static native boolean addUnusedTexture(String key);
    static native boolean hasTexture(String key);

    static native void duck();
    static native float volumeFactor();

    static native void callFromNativeThread(int action, byte[] argument);
    static native byte[] callOtherClass(String className);
    static native void callMany(int times);
}
