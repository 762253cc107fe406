// The benchmark's plain reference loop draws the picture the library draws:
// for each scene it is timed beside, glbench's frame of the library and its
// frame of the reference loop (glbench --shots) agree within dither and
// filtering steps.

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <string>
#include <vector>

namespace {

struct Frame {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // rows top-down
};

bool readPpm(const std::string& path, Frame* f) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return false;
    int maximum = 0;
    const bool header = fscanf(file, "P6 %d %d %d", &f->width, &f->height, &maximum) == 3 && maximum == 255 &&
                        fgetc(file) == '\n' && f->width > 0 && f->height > 0;
    if (header) {
        f->rgb.resize((size_t)f->width * f->height * 3);
        if (fread(f->rgb.data(), 1, f->rgb.size(), file) != f->rgb.size()) f->rgb.clear();
    }
    fclose(file);
    return header && !f->rgb.empty();
}

// The scenes timed beside the reference loop, with the share of pixels that may
// differ by more than 16 levels in a channel (nearest texels: a texel boundary
// through a pixel's centre falls either way).
struct Case {
    const char* scene;
    double beyond16;
};
const Case kCases[] = {
    {"triangles-565", 0.001},
    {"triangles-32", 0.001},
    {"filter-nearest-565", 0.02},
    {"filter-nearest-32", 0.02},
    {"filter-linear-565", 0.001},
    {"filter-linear-32", 0.001},
    {"filter-linear-mipmap-linear-565", 0.005},
    {"filter-linear-mipmap-linear-32", 0.005},
};

TEST(Reference, DrawsTheLibrarysPicture) {
    const std::string dir = std::string(BENCH_RUNS_DIR);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.scene);
        const std::string library = dir + "/" + c.scene + "-library.ppm", reference = dir + "/" + c.scene + "-reference.ppm";
        const std::string command = "mkdir -p '" + dir + "' && rm -f '" + library + "' '" + reference +
                                    "' && QRB_USESW=1 " + EMULATOR + " '" + GLBENCH + "' --shots " + c.scene + " '" +
                                    library + "' '" + reference + "'";
        const int status = system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        Frame a, b;
        ASSERT_TRUE(readPpm(library, &a));
        ASSERT_TRUE(readPpm(reference, &b));
        ASSERT_EQ(a.width, 640);
        ASSERT_EQ(a.height, 480);
        ASSERT_EQ(b.width, a.width);
        ASSERT_EQ(b.height, a.height);
        const size_t n = (size_t)a.width * a.height;
        size_t beyond8 = 0, beyond16 = 0, beyond48 = 0, lit = 0;
        double sum = 0.0;
        for (size_t i = 0; i < n; i++) {
            int worst = 0;
            for (int k = 0; k < 3; k++) {
                const int d = abs((int)a.rgb[3 * i + k] - (int)b.rgb[3 * i + k]);
                worst = d > worst ? d : worst;
                sum += d;
            }
            beyond8 += worst > 8, beyond16 += worst > 16, beyond48 += worst > 48;
            lit += a.rgb[3 * i] + a.rgb[3 * i + 1] + a.rgb[3 * i + 2] > 0;
        }
        // The triangles cover the window.
        EXPECT_GT(lit, n * 9 / 10);
        // Within a 5-6-5 dither step but for few pixels, a filtering step for the others.
        EXPECT_LT((double)beyond8 / n, 0.1);
        EXPECT_LT((double)beyond16 / n, c.beyond16);
        EXPECT_EQ(beyond48, 0u);
        EXPECT_LT(sum / (3.0 * n), 2.0) << "mean difference of a channel";
    }
}

}  // namespace
