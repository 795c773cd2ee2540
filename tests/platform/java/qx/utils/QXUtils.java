package qx.utils;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;

// The test double of the phone's platform class: the three static methods the
// library calls record every call (with the thread it came on) and answer
// string queries from a table; an action in `throwing` makes the method throw
// after recording. The two native methods are the library's entries.
public final class QXUtils {
    public static final class Call {
        public final String kind;
        public final int action;
        public final int tag;
        public final String argument;
        public final Thread thread;

        Call(String kind, int action, int tag, String argument) {
            this.kind = kind;
            this.action = action;
            this.tag = tag;
            this.argument = argument;
            this.thread = Thread.currentThread();
        }

        @Override
        public String toString() {
            return kind + " " + action + (kind.equals("callback") ? " tag " + tag : "") + " \"" + argument + "\"";
        }
    }

    private static final List<Call> calls = new ArrayList<>();
    public static final Map<Integer, String> answers = new ConcurrentHashMap<>();
    public static final Set<Integer> nullAnswers = ConcurrentHashMap.newKeySet();
    public static final Set<Integer> throwing = ConcurrentHashMap.newKeySet();

    private QXUtils() {}

    public static synchronized List<Call> calls() {
        return new ArrayList<>(calls);
    }

    public static synchronized void clearCalls() {
        calls.clear();
    }

    private static void record(String kind, int action, int tag, String argument) {
        synchronized (QXUtils.class) {
            calls.add(new Call(kind, action, tag, argument));
        }
        if (throwing.contains(action)) throw new IllegalStateException("the platform side fails at action " + action);
    }

    public static void cpp_actionvoid(int action, String argument) {
        record("void", action, 0, argument);
    }

    public static void cpp_actionvoid_callback(int action, int tag, String argument) {
        record("callback", action, tag, argument);
    }

    public static String cpp_action_retstring(int action, String argument) {
        record("string", action, 0, argument);
        if (nullAnswers.contains(action)) return null;
        return answers.getOrDefault(action, "");
    }

    public static native void cppcallback(int result, String data, int action);

    public static native String javaActionRetString(int action);
}
