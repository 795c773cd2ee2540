package qx.zoo.test;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;

import qx.utils.QXUtils;
import qx.zoo.ZooLibrary;

// The platform bridge through a real Java VM: loads the game's shared library
// as the phone's Java side does, starts the library and launches it headless
// through the test host, then checks the bridge in both directions against the
// test double of "qx/utils/QXUtils". Arguments: the resource folder. Prints one
// line a check and "N passed, N failed"; exits with 1 when a check failed.
public final class BridgeDriver {
    private static final String TEXT = "Grüße aus dem Zoo – ¡olé! 动物园 🦁🐘";
    private static final String WITH_NUL = "vor\u0000nach 🦒";

    private static int passed;
    private static int failed;

    private BridgeDriver() {}

    interface Group {
        void run() throws Exception;
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 1) {
            System.err.println("usage: BridgeDriver RESOURCE_FOLDER");
            System.exit(2);
        }
        Path data = Files.createTempDirectory("zoo-jni");
        try {
            System.loadLibrary("zoo");
            System.loadLibrary("zoo_testhost");
            ZooLibrary.startLibrary();
            check("launch", TestHost.launch(args[0], data.toString()), "the application did not launch");
            group("the application runs", BridgeDriver::applicationRuns);
            group("wrapper arguments arrive exactly", BridgeDriver::wrapperArguments);
            group("string answers come back exactly", BridgeDriver::stringAnswers);
            group("answers from the render thread", BridgeDriver::answersFromTheRenderThread);
            group("answers from other threads", BridgeDriver::answersFromOtherThreads);
            group("results 15, 56 and 76", BridgeDriver::specialAnswers);
            group("a throwing platform method", BridgeDriver::throwingMethods);
            group("a missing class or method", BridgeDriver::missingMethods);
            group("a call from a native thread", BridgeDriver::nativeThread);
            group("calls in a loop", BridgeDriver::callsInALoop);
            TestHost.shutdown();
        } finally {
            removeFolder(data);
        }
        System.out.println(passed + " passed, " + failed + " failed");
        if (failed > 0) System.exit(1);
    }

    // --- Checks ------------------------------------------------------------------------------

    private static void check(String name, boolean ok, String detail) {
        if (ok) {
            ++passed;
            System.out.println("ok      " + name);
        } else {
            ++failed;
            System.out.println("FAILED  " + name + ": " + detail);
        }
    }

    private static void checkCalls(String name, List<String> expected) {
        List<String> got = new ArrayList<>();
        for (QXUtils.Call call : QXUtils.calls()) got.add(call.toString());
        check(name, got.equals(expected), "expected " + expected + ", got " + got);
    }

    private static void checkBytes(String name, byte[] got, byte[] expected) {
        check(name, Arrays.equals(got, expected), "expected " + hex(expected) + ", got " + hex(got));
    }

    private static void group(String name, Group body) {
        QXUtils.clearCalls();
        try {
            body.run();
        } catch (Throwable thrown) {
            check(name, false, "threw " + thrown);
        }
    }

    private static byte[] utf8(String text) {
        return text.getBytes(StandardCharsets.UTF_8);
    }

    private static byte[] bytes(int... values) {
        byte[] out = new byte[values.length];
        for (int i = 0; i < values.length; ++i) out[i] = (byte) values[i];
        return out;
    }

    private static String hex(byte[] bytes) {
        StringBuilder out = new StringBuilder("[");
        for (byte b : bytes) out.append(String.format(" %02x", b & 0xff));
        return out.append(" ]").toString();
    }

    private static String repeat(String text, int times) {
        return text.repeat(times);
    }

    // --- Groups ------------------------------------------------------------------------------

    // The session timer's calls 2 s after the launch.
    private static void applicationRuns() {
        check("the start entry wrote its line", TestHost.logged("main: the native library starts"), "no line");
        TestHost.step(130);
        List<Integer> actions = new ArrayList<>();
        for (QXUtils.Call call : QXUtils.calls())
            if (call.kind.equals("void")) actions.add(call.action);
        check("the session timer's calls reached Java", actions.equals(Arrays.asList(21, 22, 41)),
              "void calls " + actions);
    }

    private static void wrapperArguments() {
        Object[][] rows = {
            {0, utf8(TEXT), "void 1 \"" + TEXT + "\""},
            {0, utf8(WITH_NUL), "void 1 \"" + WITH_NUL + "\""},
            {1, utf8(TEXT), "void 2 \"zoo@example.org|" + TEXT + "|body|\""},
            {2, utf8(TEXT), "void 43 \"visit," + TEXT + ",map\""},
            {3, utf8(WITH_NUL), "callback 3 tag 7 \"Zoo|" + WITH_NUL + "\""},
            {4, utf8(TEXT), "void 63 \"" + TEXT + "|second\""},
            {5, utf8(TEXT), "string 28 \"" + TEXT + "\""},
            // Malformed UTF-8: a bad byte and a cut-off sequence; modified
            // UTF-8's forms of an emoji and of NUL; a value above U+10FFFF.
            {0, bytes('f', 0xff, 'o', 0xe2, 0x82), "void 1 \"f\ufffdo\ufffd\""},
            {0, bytes(0xed, 0xa0, 0xbd, 0xed, 0xb8, 0x80), "void 1 \"" + repeat("\ufffd", 6) + "\""},
            {0, bytes(0xc0, 0x80, 'z'), "void 1 \"\ufffd\ufffdz\""},
            {0, bytes(0xf4, 0x90, 0x80, 0x80), "void 1 \"" + repeat("\ufffd", 4) + "\""},
        };
        for (Object[] row : rows) {
            QXUtils.clearCalls();
            TestHost.callWrapper((Integer) row[0], (byte[]) row[1]);
            checkCalls("wrapper " + row[0] + " with " + hex((byte[]) row[1]), List.of((String) row[2]));
        }
    }

    private static void stringAnswers() {
        QXUtils.answers.put(33, "Gerät 🦒\u0000Ende");
        QXUtils.answers.put(18, "v\ud800");
        QXUtils.nullAnswers.add(78);
        checkBytes("an answer with an emoji and NUL", TestHost.query(33, utf8(TEXT)), utf8("Gerät 🦒\u0000Ende"));
        checkCalls("its argument", List.of("string 33 \"" + TEXT + "\""));
        checkBytes("an unpaired surrogate becomes U+FFFD", TestHost.query(18, new byte[0]), utf8("v\ufffd"));
        checkBytes("a null answer reads as \"\"", TestHost.query(78, new byte[0]), new byte[0]);
        String answer = QXUtils.javaActionRetString(33);
        check("javaActionRetString answers \"\"", "".equals(answer), "got " + answer);
    }

    private static void answersFromTheRenderThread() {
        TestHost.requestAnswer(7);
        int before = TestHost.answerCount();
        QXUtils.cppcallback(1, "first", 3);
        QXUtils.cppcallback(2, "Grüße\u0000🦁", 3);
        check("nothing runs inside the entry", TestHost.answerCount() == before, "delivered at once");
        TestHost.step(1);
        check("the next frame delivers the newest answer", TestHost.answerCount() == before + 1
                  && TestHost.answerResult(before) == 2, "answers " + (TestHost.answerCount() - before));
        checkBytes("its data", TestHost.answerData(before), utf8("Grüße\u0000🦁"));
        TestHost.step(2);
        check("once", TestHost.answerCount() == before + 1, "delivered again");

        QXUtils.cppcallback(0, "x\udc00y", 3);
        TestHost.step(1);
        checkBytes("an unpaired surrogate in an answer", TestHost.answerData(before + 1), utf8("x\ufffdy"));
    }

    private static void answersFromOtherThreads() throws InterruptedException {
        TestHost.requestAnswer(8);
        int before = TestHost.answerCount();
        Thread one = new Thread(() -> QXUtils.cppcallback(3, "from a thread 🦓", 3));
        one.start();
        one.join();
        check("nothing is delivered before the next frame", TestHost.answerCount() == before, "delivered early");
        TestHost.step(1);
        check("the next frame delivers it", TestHost.answerCount() == before + 1
                  && TestHost.answerResult(before) == 3, "answers " + (TestHost.answerCount() - before));
        checkBytes("its data", TestHost.answerData(before), utf8("from a thread 🦓"));

        // The render thread's answer, then two from another thread: the newest wins.
        QXUtils.cppcallback(4, "main", 3);
        Thread two = new Thread(() -> {
            QXUtils.cppcallback(5, "other a", 3);
            QXUtils.cppcallback(6, "other b", 3);
        });
        two.start();
        two.join();
        TestHost.step(1);
        check("one delivery, the newest answer", TestHost.answerCount() == before + 2
                  && TestHost.answerResult(before + 1) == 6, "answers " + (TestHost.answerCount() - before));
        checkBytes("its data", TestHost.answerData(before + 1), utf8("other b"));

        // Threads answering at the same time while frames run.
        Thread[] many = new Thread[4];
        for (int t = 0; t < many.length; ++t) {
            final int code = 100 + t;
            many[t] = new Thread(() -> {
                for (int i = 0; i < 25; ++i) QXUtils.cppcallback(code, "many", 3);
            });
            many[t].start();
        }
        for (Thread t : many) {
            TestHost.step(1);
            t.join();
        }
        TestHost.step(1);
        int delivered = TestHost.answerCount() - (before + 2);
        boolean theirs = true;
        for (int i = before + 2; i < TestHost.answerCount(); ++i)
            theirs &= TestHost.answerResult(i) >= 100 && TestHost.answerResult(i) < 104
                      && Arrays.equals(TestHost.answerData(i), utf8("many"));
        // One delivery at most for each frame that ran while they answered.
        check("answers from four threads at once", delivered >= 1 && delivered <= many.length + 1 && theirs,
              delivered + " deliveries" + (theirs ? "" : ", not theirs"));
        TestHost.step(2);
        check("and nothing more later", TestHost.answerCount() - (before + 2) == delivered, "delivered again");
    }

    private static void specialAnswers() {
        check("a texture no node uses", TestHost.addUnusedTexture("jni.unused"), "not added");
        TestHost.step(1);
        TestHost.requestAnswer(9);
        int before = TestHost.answerCount();
        QXUtils.cppcallback(15, "Y", 3);
        check("result 15 purges it", !TestHost.hasTexture("jni.unused"), "still cached");

        TestHost.listen("zoo.gift");
        QXUtils.cppcallback(0, "zoo.gift,Grüße 🦁", 56);
        check("action 56 fires the event at once", TestHost.eventCount() == 1, TestHost.eventCount() + " events");
        checkBytes("with the rest as its value", TestHost.eventValue(0), utf8("Grüße 🦁"));
        QXUtils.cppcallback(0, ",zoo.gift", 56);
        check("data that begins with the comma fires nothing", TestHost.eventCount() == 1,
              TestHost.eventCount() + " events");

        TestHost.duck();
        QXUtils.cppcallback(0, "", 76);
        check("action 76 restores the effect factor", TestHost.volumeFactor() == 1.0f,
              "factor " + TestHost.volumeFactor());
        TestHost.step(2);
        check("none of them reaches the callback", TestHost.answerCount() == before,
              (TestHost.answerCount() - before) + " answers");
    }

    private static void throwingMethods() {
        QXUtils.throwing.addAll(List.of(1, 3, 33));
        TestHost.callWrapper(0, utf8("boom"));
        TestHost.callWrapper(3, utf8("boom"));
        byte[] answer = TestHost.query(33, utf8("boom"));
        checkCalls("the calls were made", List.of("void 1 \"boom\"", "callback 3 tag 7 \"Zoo|boom\"",
                                                  "string 33 \"boom\""));
        checkBytes("the string call answers \"\"", answer, new byte[0]);
        for (String method : List.of("cpp_actionvoid", "cpp_actionvoid_callback", "cpp_action_retstring"))
            check("logged: " + method, TestHost.logged("qx/utils/QXUtils." + method
                      + " threw java.lang.IllegalStateException: the platform side fails"), "no line");
        long frames = TestHost.frames();
        TestHost.step(5);
        check("frames go on", TestHost.frames() == frames + 5, "frames " + (TestHost.frames() - frames));
        QXUtils.throwing.clear();
        QXUtils.clearCalls();
        TestHost.callWrapper(0, utf8("after"));
        checkCalls("and calls too", List.of("void 1 \"after\""));
    }

    private static void missingMethods() {
        String[][] rows = {
            {"qx/zoo/test/NoSuchClass", "java.lang.NoClassDefFoundError"},
            {"qx/zoo/ZooLibrary", "java.lang.NoSuchMethodError"},
        };
        for (String[] row : rows) {
            byte[] answer = TestHost.callOtherClass(row[0]);
            checkBytes(row[0] + ": the string call answers \"\"", answer, new byte[0]);
            for (String method : List.of("cpp_actionvoid (ILjava/lang/String;)V",
                                         "cpp_actionvoid_callback (IILjava/lang/String;)V",
                                         "cpp_action_retstring (ILjava/lang/String;)Ljava/lang/String;"))
                check(row[0] + ": logged " + method.substring(0, method.indexOf(' ')),
                      TestHost.logged(row[0] + "." + method + " not found (" + row[1]), "no line");
        }
        checkCalls("nothing reached the platform class", List.of());
    }

    private static void nativeThread() {
        TestHost.callFromNativeThread(24, utf8(TEXT));
        checkCalls("the call arrives", List.of("void 24 \"" + TEXT + "\""));
        List<QXUtils.Call> calls = QXUtils.calls();
        if (calls.size() != 1) return;
        Thread thread = calls.get(0).thread;
        check("on an attached daemon thread", thread.getName().equals("zoo-native") && thread.isDaemon(),
              thread.getName() + (thread.isDaemon() ? " daemon" : ""));
        check("detached when it ended", !thread.isAlive(), "still alive");
    }

    private static void callsInALoop() {
        TestHost.callMany(300);
        check("every call arrives", QXUtils.calls().size() == 900, QXUtils.calls().size() + " calls");
    }

    private static void removeFolder(Path folder) throws IOException {
        try (Stream<Path> paths = Files.walk(folder)) {
            paths.sorted(Comparator.reverseOrder()).forEach(path -> path.toFile().delete());
        }
    }
}
