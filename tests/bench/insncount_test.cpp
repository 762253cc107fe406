// The benchmark's counting plugins count what a program executes wherever
// its code lies: a loop whose body has an instruction running on into the
// next page counts as the same loop a page boundary away from any of it.

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <fstream>
#include <string>

namespace {

const std::string kDir = std::string(BENCH_RUNS_DIR) + "/plugins";

bool run(const std::string& command) {
    const int status = system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The plugin bench/NAME.c built as scripts/bench-build.sh builds it; empty
// when no compiler or qemu-i386 is at hand.
std::string plugin(const std::string& name) {
    const std::string so = kDir + "/" + name + ".so";
    if (!run("command -v qemu-i386 >/dev/null && command -v cc >/dev/null")) return "";
    return run("mkdir -p '" + kDir + "' && cc -O2 -shared -fPIC -o '" + so + "' '" + BENCH_SOURCE_DIR + "/" + name +
               ".c'")
               ? so
               : "";
}

// Instructions of the program by insncount.
long long counted(const std::string& so, const char* program) {
    const std::string out = kDir + "/count";
    if (!run("rm -f '" + out + "' && qemu-i386 -plugin '" + so + ",out=" + out + "' '" + program + "'")) return -1;
    long long n = -1;
    std::ifstream(out) >> n;
    return n;
}

// Instructions of the program by insnprofile: the sum of its blocks' counts.
long long profiled(const std::string& so, const char* program) {
    const std::string out = kDir + "/profile";
    if (!run("rm -f '" + out + "' && qemu-i386 -plugin '" + so + ",out=" + out + "' '" + program + "'")) return -1;
    std::ifstream in(out);
    long long sum = 0, n;
    std::string address;
    while (in >> address >> n) sum += n;
    return sum;
}

TEST(Plugins, CountTheSameWhereverTheCodeLies) {
    const std::string count = plugin("insncount"), profile = plugin("insnprofile");
    if (count.empty() || profile.empty()) GTEST_SKIP() << "no qemu-i386 or native compiler";
    const long long plain = counted(count, PAGELOOP_PLAIN), straddle = counted(count, PAGELOOP_STRADDLE);
    ASSERT_GT(plain, 400000);  // the loop's four instructions, 100000 times
    EXPECT_LT(llabs(straddle - plain), 100);
    const long long a = profiled(profile, PAGELOOP_PLAIN), b = profiled(profile, PAGELOOP_STRADDLE);
    EXPECT_LT(llabs(a - plain), 100);
    EXPECT_LT(llabs(b - straddle), 100);
}

}  // namespace
