// The game scene: a frame made as a classic 1996 first-person shooter's OpenGL
// renderer makes one, from data of our own (every texel and vertex computed
// here, the same on every run).
//
// A hall (2048 x 2560 units, 448 high) with pillars, a raised platform with
// steps, a pool and an opening to the sky, seen from one place:
//  - the world: convex polygons of 4 to 10 vertices (cells of the faces, some
//    with vertices in the middle of their edges) in glBegin(GL_POLYGON),
//    glTexCoord2f + glVertex3fv, drawn texture by texture (40 RGBA textures of
//    16x16 to 256x256 texels with every level, GL_LINEAR_MIPMAP_NEAREST and
//    GL_LINEAR, GL_REPLACE), depth GL_LEQUAL, back faces culled;
//  - the same polygons again with their lightmaps: GL_LUMINANCE 128x128
//    pages, GL_LINEAR, blended GL_ZERO, GL_ONE_MINUS_SRC_COLOR, depth writes
//    off; three pages take a band of whole rows by glTexSubImage2D each frame;
//  - sky: subdivided polygons twice, the solid layer and the clouds blended
//    GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA; water: subdivided polygons blended
//    at alpha 0.6 over the floor;
//  - 12 models of 120 to 760 triangles in strips and fans with glColor3f a
//    vertex, GL_SMOOTH, GL_MODULATE; the held weapon under glDepthRange(0, 0.3);
//  - 400 particles, blended triangles of 1 to 10 pixels;
//  - the 2-D overlay under glOrtho: status bar pictures and characters as
//    textured quads under GL_ALPHA_TEST, then a blended full-window quad.
#include "gamescene.h"

#include <windows.h>
#include <GL/gl.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

GameCounts gameCounts;

namespace {

uint32_t hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}
uint32_t hash2(uint32_t a, uint32_t b) { return hash32(a * 0x9E3779B1u ^ hash32(b + 0x632BE5ABu)); }
uint8_t clampByte(int v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v); }

// ---- Textures.

// The texture names: world textures 1 .. 40, then the rest.
enum {
    kWorldTextures = 40,
    kSkinTextures = 4,
    kSkinBase = 1 + kWorldTextures,
    kSolidSky = kSkinBase + kSkinTextures,
    kCloudSky,
    kWater,
    kParticle,
    kCharacters,
    kStatusBar,
    kScrap,  // small pictures of the status bar
    kLightmapBase,
};

// A level's texels halved both ways (a side of one stays one).
std::vector<uint8_t> halve(const std::vector<uint8_t>& src, int w, int h, int bytes, int* nw, int* nh) {
    *nw = w > 1 ? w / 2 : 1, *nh = h > 1 ? h / 2 : 1;
    std::vector<uint8_t> dst((size_t)*nw * *nh * bytes);
    for (int y = 0; y < *nh; y++)
        for (int x = 0; x < *nw; x++)
            for (int c = 0; c < bytes; c++) {
                const int x0 = w > 1 ? 2 * x : x, y0 = h > 1 ? 2 * y : y;
                const int x1 = w > 1 ? x0 + 1 : x0, y1 = h > 1 ? y0 + 1 : y0;
                const int sum = src[((size_t)y0 * w + x0) * bytes + c] + src[((size_t)y0 * w + x1) * bytes + c] +
                                src[((size_t)y1 * w + x0) * bytes + c] + src[((size_t)y1 * w + x1) * bytes + c];
                dst[((size_t)y * *nw + x) * bytes + c] = (uint8_t)((sum + 2) / 4);
            }
    return dst;
}

// RGBA texels with every level down to 1 x 1, as the game uploads them.
void uploadMipmapped(GLuint name, std::vector<uint8_t> texels, int w, int h) {
    glBindTexture(GL_TEXTURE_2D, name);
    for (int level = 0;; level++) {
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        if (w == 1 && h == 1) break;
        int nw, nh;
        texels = halve(texels, w, h, 4, &nw, &nh);
        w = nw, h = nh;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void uploadPicture(GLuint name, const std::vector<uint8_t>& texels, int w, int h, GLenum filter) {
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

// A wall, floor or metal texture: bricks, tiles or panels in a colour of the
// seed, with texel noise.
std::vector<uint8_t> surfaceTexels(int w, int h, uint32_t seed) {
    std::vector<uint8_t> t((size_t)w * h * 4);
    const int kind = (int)(seed % 3);
    const int r0 = 80 + (int)(hash32(seed) % 120), g0 = 60 + (int)(hash32(seed + 1) % 100),
              b0 = 40 + (int)(hash32(seed + 2) % 90);
    const int cellW = w >= 32 ? w / 4 : w, cellH = h >= 32 ? h / 8 : h;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int shade = (int)(hash2(seed, (uint32_t)(y * w + x)) % 40) - 20;
            const int row = y / cellH, sx = kind == 0 && (row & 1) ? (x + cellW / 2) % w : x;
            const bool mortar = kind != 2 && (sx % cellW == 0 || y % cellH == 0);
            if (mortar) shade -= 50;
            if (kind == 0) shade += (int)(hash2(seed + 7, (uint32_t)(row * 16 + sx / cellW)) % 30) - 15;
            if (kind == 2 && (x % 16 == 3 || x % 16 == 12) && y % 16 == 3) shade += 70;  // rivets
            if (kind == 2) shade += (x * 24) / w;
            uint8_t* p = &t[((size_t)y * w + x) * 4];
            p[0] = clampByte(r0 + shade), p[1] = clampByte(g0 + shade), p[2] = clampByte(b0 + shade), p[3] = 255;
        }
    return t;
}

// The world textures' sides: 16 to 256 texels.
const int kTextureSides[kWorldTextures][2] = {
    {64, 64},   {128, 128}, {64, 64},  {256, 256}, {32, 32},   {128, 64},  {64, 128},  {16, 16},
    {64, 64},   {128, 128}, {64, 32},  {128, 128}, {256, 128}, {64, 64},   {32, 64},   {128, 128},
    {64, 64},   {64, 64},   {256, 256}, {128, 128}, {64, 64},  {32, 32},   {128, 128}, {64, 64},
    {128, 64},  {64, 64},   {16, 16},  {128, 128}, {64, 64},   {256, 64},  {64, 64},   {128, 128},
    {32, 32},   {64, 64},   {128, 128}, {64, 64},  {64, 128},  {128, 128}, {64, 64},   {32, 32},
};

// ---- The level.

struct WorldVertex {
    float x, y, z, s, t;  // position (glVertex3fv reads the first three) and texel coordinates
    float ls, lt;         // lightmap coordinates
};
struct Polygon {
    int first, count;
    int texture;  // 0 .. kWorldTextures - 1
    int page;     // lightmap page
};
std::vector<WorldVertex> worldVertices;
std::vector<Polygon> worldPolygons, skyPolygons, waterPolygons;

// Texture chains: the visible polygons of each texture and of each lightmap page.
std::vector<std::vector<int>> textureChains, pageChains;

// Lightmap pages: 128 x 128 luxels, one luxel every 16 units, allocated
// column by column at the lowest row that fits.
const int kPageSide = 128;
struct LightmapPage {
    int allocated[kPageSide];
    std::vector<uint8_t> luxels;  // what the page holds (255 - light: the blend darkens by it)
};
std::vector<LightmapPage> pages;

bool allocateLuxels(LightmapPage* page, int w, int h, int* px, int* py) {
    int best = kPageSide;
    for (int x = 0; x + w <= kPageSide; x++) {
        int top = 0, k;
        for (k = 0; k < w && page->allocated[x + k] < best; k++)
            if (page->allocated[x + k] > top) top = page->allocated[x + k];
        if (k == w) best = top, *px = x;
    }
    if (best + h > kPageSide) return false;
    for (int k = 0; k < w; k++) page->allocated[*px + k] = best + h;
    *py = best;
    return true;
}

// The level's lights: position and intensity.
struct Light {
    float x, y, z, intensity;
};
const Light kLights[] = {
    {-600, 300, 300, 420},   {400, 350, 200, 380},   {-300, 200, -700, 500},  {600, 250, -900, 450},
    {-800, 200, -1700, 400}, {200, 400, -1500, 520}, {800, 150, -1900, 300},  {0, 120, -300, 260},
};

int luminanceAt(float x, float y, float z) {
    float light = 40.0f;
    for (const Light& l : kLights) {
        const float dx = x - l.x, dy = y - l.y, dz = z - l.z;
        const float d = sqrtf(dx * dx + dy * dy + dz * dz);
        if (d < l.intensity) light += (l.intensity - d) * 0.8f;
    }
    return clampByte((int)light);
}

// A face of the level cut into cells: origin o, unit edge directions a and b
// (a x b points to the side it is seen from) and their lengths. Each cell is
// one polygon with up to two more vertices on each edge (10 at most).
// `textures` is the first of `textureCount` textures that its cells take.
// Cells whose centre `keep` refuses are left out.
struct Face {
    float o[3], a[3], b[3];
    float uLen, vLen;
    int textures, textureCount;
};

float dot3(const float* p, const float* q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; }

void addCellPolygon(const Face& f, float u0, float u1, float v0, float v1, uint32_t id) {
    const float corners[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    float uv[10][2];
    int n = 0;
    for (int e = 0; e < 4; e++) {
        const float* c = corners[e];
        const float* d = corners[(e + 1) & 3];
        uv[n][0] = c[0], uv[n][1] = c[1], n++;
        int extra = (int)(hash2(id, (uint32_t)e) % 3);
        if (extra > 10 - n - (3 - e)) extra = 10 - n - (3 - e);
        for (int k = 1; k <= extra; k++) {
            const float f01 = (float)k / (float)(extra + 1);
            uv[n][0] = c[0] + (d[0] - c[0]) * f01, uv[n][1] = c[1] + (d[1] - c[1]) * f01, n++;
        }
    }
    Polygon poly;
    poly.first = (int)worldVertices.size();
    poly.count = n;
    poly.texture = f.textures + (int)(hash32(id) % (uint32_t)f.textureCount);
    const int tw = kTextureSides[poly.texture][0], th = kTextureSides[poly.texture][1];
    // The cell's luxels in a page.
    const int lu0 = (int)floorf(u0 / 16.0f), lv0 = (int)floorf(v0 / 16.0f);
    const int lw = (int)ceilf(u1 / 16.0f) - lu0 + 1, lh = (int)ceilf(v1 / 16.0f) - lv0 + 1;
    int px = 0, py = 0;
    if (pages.empty() || !allocateLuxels(&pages.back(), lw, lh, &px, &py)) {
        pages.emplace_back();
        LightmapPage& p = pages.back();
        memset(p.allocated, 0, sizeof p.allocated);
        p.luxels.assign(kPageSide * kPageSide, 0);
        allocateLuxels(&p, lw, lh, &px, &py);
    }
    poly.page = (int)pages.size() - 1;
    LightmapPage& page = pages.back();
    for (int j = 0; j < lh; j++)
        for (int i = 0; i < lw; i++) {
            const float u = (float)(lu0 + i) * 16.0f, v = (float)(lv0 + j) * 16.0f;
            float p[3];
            for (int k = 0; k < 3; k++) p[k] = f.o[k] + f.a[k] * u + f.b[k] * v;
            page.luxels[(size_t)(py + j) * kPageSide + px + i] = (uint8_t)(255 - luminanceAt(p[0], p[1], p[2]));
        }
    for (int k = 0; k < n; k++) {
        WorldVertex w;
        float* p = &w.x;
        for (int c = 0; c < 3; c++) p[c] = f.o[c] + f.a[c] * uv[k][0] + f.b[c] * uv[k][1];
        // Texel coordinates follow the world, so that neighbouring faces meet.
        w.s = dot3(p, f.a) / (float)tw;
        w.t = dot3(p, f.b) / (float)th;
        w.ls = ((uv[k][0] / 16.0f - (float)lu0) + (float)px + 0.5f) / (float)kPageSide;
        w.lt = ((uv[k][1] / 16.0f - (float)lv0) + (float)py + 0.5f) / (float)kPageSide;
        worldVertices.push_back(w);
    }
    worldPolygons.push_back(poly);
}

// Cells of 64 to 192 units, by a pattern of the face.
const float kCellSizes[] = {128, 96, 160, 64, 192, 128, 112, 144};

typedef bool (*KeepCell)(const Face& f, float u, float v);
bool keepAll(const Face&, float, float) { return true; }

void addFace(const Face& f, uint32_t seed, KeepCell keep = keepAll) {
    for (float v0 = 0, j = 0; v0 < f.vLen; j++) {
        const float v1 = fminf(f.vLen, v0 + kCellSizes[hash2(seed, (uint32_t)j) % 8]);
        for (float u0 = 0, i = 0; u0 < f.uLen; i++) {
            const float u1 = fminf(f.uLen, u0 + kCellSizes[hash2(seed + 1, (uint32_t)i) % 8]);
            if (keep(f, (u0 + u1) / 2, (v0 + v1) / 2))
                addCellPolygon(f, u0, u1, v0, v1, hash2(seed, (uint32_t)(j * 1024 + i)));
            u0 = u1;
        }
        v0 = v1;
    }
}

// A plain grid of square cells (sky and water), positions only.
void addGrid(std::vector<Polygon>* list, const Face& f, float side) {
    for (float v = 0; v < f.vLen; v += side)
        for (float u = 0; u < f.uLen; u += side) {
            Polygon poly = {(int)worldVertices.size(), 4, 0, 0};
            const float c[4][2] = {{u, v}, {u + side, v}, {u + side, v + side}, {u, v + side}};
            for (int k = 0; k < 4; k++) {
                WorldVertex w = {};
                float* p = &w.x;
                for (int q = 0; q < 3; q++) p[q] = f.o[q] + f.a[q] * c[k][0] + f.b[q] * c[k][1];
                worldVertices.push_back(w);
            }
            list->push_back(poly);
        }
}

// The hall's extent, the sky opening and the pool (x and z).
const float kHallX0 = -1024, kHallX1 = 1024, kHallZ0 = -2048, kHallZ1 = 512, kHallHeight = 448;
const float kSkyX0 = -512, kSkyX1 = 512, kSkyZ0 = -1536, kSkyZ1 = -512;
const float kPoolX0 = 128, kPoolX1 = 640, kPoolZ0 = -1344, kPoolZ1 = -1024, kPoolY = 20;

bool outsideSky(const Face& f, float u, float v) {
    const float x = f.o[0] + f.a[0] * u + f.b[0] * v, z = f.o[2] + f.a[2] * u + f.b[2] * v;
    return !(x > kSkyX0 && x < kSkyX1 && z > kSkyZ0 && z < kSkyZ1);
}

// An axis-aligned box seen from outside (its bottom left out), or from
// inside (the hall: its top and bottom given separately).
void addBoxSides(float x0, float x1, float y0, float y1, float z0, float z1, int textures, int count, uint32_t seed,
                 bool top) {
    const float h = y1 - y0;
    addFace({{x1, y0, z1}, {0, 0, -1}, {0, 1, 0}, z1 - z0, h, textures, count}, seed);      // +x
    addFace({{x0, y0, z0}, {0, 0, 1}, {0, 1, 0}, z1 - z0, h, textures, count}, seed + 1);   // -x
    addFace({{x0, y0, z1}, {1, 0, 0}, {0, 1, 0}, x1 - x0, h, textures, count}, seed + 2);   // +z
    addFace({{x1, y0, z0}, {-1, 0, 0}, {0, 1, 0}, x1 - x0, h, textures, count}, seed + 3);  // -z
    if (top) addFace({{x0, y1, z1}, {1, 0, 0}, {0, 0, -1}, x1 - x0, z1 - z0, textures, count}, seed + 4);
}

void buildLevel() {
    const float h = kHallHeight;
    // The hall from inside: floor, ceiling around the sky opening, walls.
    addFace({{kHallX0, 0, kHallZ1}, {1, 0, 0}, {0, 0, -1}, kHallX1 - kHallX0, kHallZ1 - kHallZ0, 0, 8}, 100);
    addFace({{kHallX0, h, kHallZ0}, {1, 0, 0}, {0, 0, 1}, kHallX1 - kHallX0, kHallZ1 - kHallZ0, 20, 6}, 200,
            outsideSky);
    addFace({{kHallX0, 0, kHallZ0}, {1, 0, 0}, {0, 1, 0}, kHallX1 - kHallX0, h, 8, 12}, 300);
    addFace({{kHallX1, 0, kHallZ1}, {-1, 0, 0}, {0, 1, 0}, kHallX1 - kHallX0, h, 8, 12}, 310);
    addFace({{kHallX0, 0, kHallZ1}, {0, 0, -1}, {0, 1, 0}, kHallZ1 - kHallZ0, h, 8, 12}, 320);
    addFace({{kHallX1, 0, kHallZ0}, {0, 0, 1}, {0, 1, 0}, kHallZ1 - kHallZ0, h, 8, 12}, 330);
    // Twelve pillars up to the ceiling.
    const float px[4] = {-704, -256, 256, 704}, pz[3] = {-1700, -1000, -400};
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 4; i++)
            addBoxSides(px[i] - 48, px[i] + 48, 0, h, pz[j] - 48, pz[j] + 48, 26, 8, 400 + 10 * (j * 4 + i), false);
    // A platform along the far wall with three steps up to it.
    addBoxSides(-1024, -448, 0, 96, -2048, -1472, 34, 6, 600, true);
    for (int k = 0; k < 3; k++) {
        const float z1 = -1472 + 32.0f * (3 - k);
        addBoxSides(-960, -512, 0, 24.0f * (k + 1), z1 - 32, z1, 34, 6, 700 + 10 * k, true);
    }
    // Sky cells in the ceiling's opening (seen from below) and water cells over the pool.
    addGrid(&skyPolygons, {{kSkyX0, h, kSkyZ0}, {1, 0, 0}, {0, 0, 1}, kSkyX1 - kSkyX0, kSkyZ1 - kSkyZ0, 0, 1}, 128);
    addGrid(&waterPolygons, {{kPoolX0, kPoolY, kPoolZ1}, {1, 0, 0}, {0, 0, -1}, kPoolX1 - kPoolX0, kPoolZ1 - kPoolZ0, 0, 1},
            64);
}

// ---- The view: one place, 90 degrees across, near plane 4, far 4096.

const float kEye[3] = {-320, 96, 400};
const float kYaw = -18.0f, kPitch = -6.0f;  // degrees: right of -z, below level
float viewRight[3], viewUp[3], viewForward[3];

// Eye coordinates of a world point (the modelview the frame loads).
void toEye(const float* p, float* e) {
    const float d[3] = {p[0] - kEye[0], p[1] - kEye[1], p[2] - kEye[2]};
    e[0] = dot3(viewRight, d), e[1] = dot3(viewUp, d), e[2] = -dot3(viewForward, d);
}

void computeView() {
    const float yaw = kYaw * 3.14159265f / 180, pitch = kPitch * 3.14159265f / 180;
    viewForward[0] = -sinf(yaw) * cosf(pitch), viewForward[1] = sinf(pitch), viewForward[2] = -cosf(yaw) * cosf(pitch);
    viewRight[0] = cosf(yaw), viewRight[1] = 0, viewRight[2] = -sinf(yaw);
    // up = right x forward
    viewUp[0] = viewRight[1] * viewForward[2] - viewRight[2] * viewForward[1];
    viewUp[1] = viewRight[2] * viewForward[0] - viewRight[0] * viewForward[2];
    viewUp[2] = viewRight[0] * viewForward[1] - viewRight[1] * viewForward[0];
}

// Whether some of the polygon may lie in the view (no plane has every vertex outside).
bool inView(const Polygon& poly) {
    int outside[5] = {0, 0, 0, 0, 0};
    for (int k = 0; k < poly.count; k++) {
        float e[3];
        toEye(&worldVertices[(size_t)poly.first + k].x, e);
        const float depth = -e[2];
        outside[0] += depth < 4;
        outside[1] += e[0] > depth;
        outside[2] += -e[0] > depth;
        outside[3] += e[1] > 0.75f * depth;
        outside[4] += -e[1] > 0.75f * depth;
    }
    for (int n : outside)
        if (n == poly.count) return false;
    return true;
}

void keepVisible(std::vector<Polygon>* list) {
    std::vector<Polygon> kept;
    for (const Polygon& p : *list)
        if (inView(p)) kept.push_back(p);
    list->swap(kept);
}

void loadView() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-4, 4, -3, 3, 4, 4096);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(-kPitch, 1, 0, 0);
    glRotatef(-kYaw, 0, 1, 0);
    glTranslatef(-kEye[0], -kEye[1], -kEye[2]);
}

// ---- Models: bumpy bodies of revolution, rings of a latitude grid drawn as
// triangle strips and the two poles as fans.

struct Model {
    int rings, sides;  // latitude rows and columns
    float radius, height;
    int skin;
    std::vector<float> positions, normals, texcoords;  // (rings + 1) x (sides + 1) points
};

void buildModel(Model* m, uint32_t seed) {
    const int n = (m->rings + 1) * (m->sides + 1);
    m->positions.resize(n * 3), m->normals.resize(n * 3), m->texcoords.resize(n * 2);
    for (int k = 0; k <= m->rings; k++)
        for (int i = 0; i <= m->sides; i++) {
            const float phi = 3.14159265f * k / m->rings, theta = 6.2831853f * (i % m->sides) / m->sides;
            const float bump = 0.8f + 0.4f * (float)(hash2(seed, (uint32_t)(k * 64 + i % m->sides)) % 100) / 100.0f;
            const float r = m->radius * sinf(phi) * bump;
            const int at = k * (m->sides + 1) + i;
            float* p = &m->positions[at * 3];
            p[0] = r * cosf(theta), p[1] = m->height * 0.5f * (1 + cosf(phi)), p[2] = r * sinf(theta);
            float* q = &m->normals[at * 3];
            q[0] = sinf(phi) * cosf(theta), q[1] = cosf(phi), q[2] = sinf(phi) * sinf(theta);
            m->texcoords[at * 2] = (float)i / m->sides, m->texcoords[at * 2 + 1] = (float)k / m->rings;
        }
}

int modelTriangles(const Model& m) { return 2 * m.sides * (m.rings - 2) + 2 * m.sides; }

// One vertex as the game sends it: texel coordinates, the light on it, position.
void modelVertex(const Model& m, int k, int i, const float* light) {
    const int at = k * (m.sides + 1) + i;
    const float* n = &m.normals[at * 3];
    const float l = 0.35f + 0.65f * fmaxf(0.0f, n[0] * light[0] + n[1] * light[1] + n[2] * light[2]);
    glTexCoord2f(m.texcoords[at * 2], m.texcoords[at * 2 + 1]);
    glColor3f(l, l * 0.95f, l * 0.9f);
    glVertex3fv(&m.positions[at * 3]);
}

// The model's triangles under the current matrices; `light` in its own space.
void drawModel(const Model& m, const float* light) {
    glBegin(GL_TRIANGLE_FAN);  // top
    modelVertex(m, 0, 0, light);
    for (int i = m.sides; i >= 0; i--) modelVertex(m, 1, i, light);
    glEnd();
    for (int k = 1; k + 1 < m.rings; k++) {
        glBegin(GL_TRIANGLE_STRIP);
        for (int i = 0; i <= m.sides; i++) {
            modelVertex(m, k + 1, i, light);
            modelVertex(m, k, i, light);
        }
        glEnd();
    }
    glBegin(GL_TRIANGLE_FAN);  // bottom
    modelVertex(m, m.rings, 0, light);
    for (int i = 0; i <= m.sides; i++) modelVertex(m, m.rings - 1, i, light);
    glEnd();
}

struct Placed {
    float x, z, yaw;
    int model;
};
std::vector<Model> models;
const Placed kPlaced[] = {
    {-500, 0, 10, 0},      {-150, -150, 80, 1},   {100, -250, 200, 2},   {450, -600, 30, 3},  {-450, -800, 120, 4},
    {0, -900, 300, 5},     {350, -1200, 60, 1},   {-600, -1250, 170, 2}, {50, -1500, 250, 0}, {550, -1650, 90, 3},
    {-250, -1800, 20, 4},  {200, -400, 140, 5},
};
const int kWeaponModel = 6;

void buildModels() {
    const int shapes[7][2] = {{6, 12}, {10, 16}, {14, 18}, {20, 20}, {8, 14}, {12, 12}, {16, 14}};  // rings, sides
    const float sizes[7][2] = {{24, 56}, {20, 64}, {28, 48}, {32, 60}, {16, 40}, {22, 70}, {2.2f, 22}};
    for (int k = 0; k < 7; k++) {
        Model m;
        m.rings = shapes[k][0], m.sides = shapes[k][1];
        m.radius = sizes[k][0], m.height = sizes[k][1];
        m.skin = k % kSkinTextures;
        buildModel(&m, 900 + (uint32_t)k);
        models.push_back(m);
    }
}

// ---- Particles: four fountains, each particle a triangle (Quake's way: the
// point, a step up and a step right, the sides growing with the distance).

const int kParticles = 400;
const float kFountains[4][3] = {{-400, 40, -200}, {300, 60, -700}, {-100, 30, -1100}, {500, 200, -1500}};

// ---- The 2-D overlay (640 x 480, y down).

const char* const kNotifyLines[] = {"You got the shells", "Player entered the game", "You receive 25 health",
                                    "Your armor is broken"};

void drawPicture(float x, float y, float w, float h, float s0, float t0, float s1, float t1) {
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0), glVertex2f(x, y);
    glTexCoord2f(s1, t0), glVertex2f(x + w, y);
    glTexCoord2f(s1, t1), glVertex2f(x + w, y + h);
    glTexCoord2f(s0, t1), glVertex2f(x, y + h);
    glEnd();
    gameCounts.overlayQuads++;
}

// An 8 x 8 character of the 16 x 16 character sheet, one quad each as the game draws them.
void drawString(float x, float y, const char* s) {
    for (; *s; s++, x += 8) {
        if (*s == ' ') continue;
        const int c = (unsigned char)*s;
        const float col = (float)(c & 15) / 16, row = (float)(c >> 4) / 16;
        drawPicture(x, y, 8, 8, col, row, col + 1.0f / 16, row + 1.0f / 16);
    }
}

int frameNumber;
int currentTexture = -1;
std::vector<bool> bound;  // by name: bound this frame
void bind(int name) {
    if (name == currentTexture) return;  // as the game's own bind does
    glBindTexture(GL_TEXTURE_2D, (GLuint)name);
    currentTexture = name;
    gameCounts.binds++;
    if (!bound[name]) bound[name] = true, gameCounts.textures++;
}

void drawWorldPolygon(const Polygon& p, bool lightmap) {
    glBegin(GL_POLYGON);
    for (int k = 0; k < p.count; k++) {
        const WorldVertex& v = worldVertices[(size_t)p.first + k];
        if (lightmap) glTexCoord2f(v.ls, v.lt);
        else glTexCoord2f(v.s, v.t);
        glVertex3fv(&v.x);
    }
    glEnd();
}

// The lightmap bands that change each frame: three pages, 32 whole rows each,
// a flickering light.
void updateLightmaps() {
    static std::vector<uint8_t> band;
    const int rows = 32;
    for (int k = 0; k < 3 && k < (int)pages.size(); k++) {
        const int page = (k * 3 + 1) % (int)pages.size();
        const int first = ((frameNumber + k) % 4) * rows;
        const int flicker = 160 + (int)(hash2((uint32_t)frameNumber, (uint32_t)k) % 96);
        band.resize((size_t)rows * kPageSide);
        const uint8_t* src = &pages[page].luxels[(size_t)first * kPageSide];
        for (size_t i = 0; i < band.size(); i++) band[i] = (uint8_t)(255 - ((255 - src[i]) * flicker >> 8));
        bind(kLightmapBase + page);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, kPageSide, rows, GL_LUMINANCE, GL_UNSIGNED_BYTE, band.data());
        gameCounts.subImageRows += rows;
    }
}

void drawWorld() {
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    for (int t = 0; t < kWorldTextures; t++) {
        if (textureChains[t].empty()) continue;
        bind(1 + t);
        for (int i : textureChains[t]) drawWorldPolygon(worldPolygons[i], false);
        gameCounts.worldPolygons += (int)textureChains[t].size();
    }
}

void drawSky() {
    // The direction from the eye, flattened, scrolled: the game's sky coordinates.
    const float scroll = (float)frameNumber * 2.0f;
    for (int layer = 0; layer < 2; layer++) {
        bind(layer ? kCloudSky : kSolidSky);
        if (layer) glEnable(GL_BLEND);
        const float speed = layer ? scroll * 2 : scroll;
        for (const Polygon& p : skyPolygons) {
            glBegin(GL_POLYGON);
            for (int k = 0; k < p.count; k++) {
                const WorldVertex& v = worldVertices[(size_t)p.first + k];
                float d[3] = {v.x - kEye[0], (v.y - kEye[1]) * 3, v.z - kEye[2]};
                const float len = 6 * 63 / sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                glTexCoord2f((speed + d[0] * len) / 128, (speed + d[2] * len) / 128);
                glVertex3fv(&v.x);
            }
            glEnd();
        }
        if (layer) glDisable(GL_BLEND);
    }
    gameCounts.skyPolygons = (int)skyPolygons.size();
}

void drawLightmaps() {
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    updateLightmaps();
    for (size_t page = 0; page < pages.size(); page++) {
        if (pageChains[page].empty()) continue;
        bind(kLightmapBase + (int)page);
        for (int i : pageChains[page]) drawWorldPolygon(worldPolygons[i], true);
    }
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    gameCounts.lightmapPages = (int)pages.size();
}

void drawModels() {
    glShadeModel(GL_SMOOTH);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    for (const Placed& e : kPlaced) {
        const Model& m = models[e.model];
        const float yaw = e.yaw + (float)frameNumber * 7.0f;
        // The light (from above and the left of the hall) in the model's space.
        const float a = yaw * 3.14159265f / 180;
        const float light[3] = {0.5f * cosf(a) - 0.3f * sinf(a), 0.8f, 0.5f * sinf(a) + 0.3f * cosf(a)};
        glPushMatrix();
        glTranslatef(e.x, 0, e.z);
        glRotatef(yaw, 0, 1, 0);
        bind(kSkinBase + m.skin);
        drawModel(m, light);
        glPopMatrix();
        gameCounts.modelTriangles += modelTriangles(m);
    }
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glShadeModel(GL_FLAT);
}

void drawWater() {
    bind(kWater);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glColor4f(1, 1, 1, 0.6f);
    const float time = (float)frameNumber * 0.1f;
    for (const Polygon& p : waterPolygons) {
        glBegin(GL_POLYGON);
        for (int k = 0; k < p.count; k++) {
            const WorldVertex& v = worldVertices[(size_t)p.first + k];
            glTexCoord2f((v.x + 8 * sinf(v.z * 0.05f + time)) / 64, (v.z + 8 * sinf(v.x * 0.05f + time)) / 64);
            glVertex3fv(&v.x);
        }
        glEnd();
    }
    glDisable(GL_BLEND);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gameCounts.waterPolygons = (int)waterPolygons.size();
}

void drawParticles() {
    bind(kParticle);
    glEnable(GL_BLEND);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < kParticles; i++) {
        const float* f = kFountains[i & 3];
        const uint32_t h = hash32((uint32_t)i);
        const float rise = (float)((frameNumber * 3 + (int)(h % 97)) % 97);
        const float p[3] = {f[0] + (float)(h % 61) - 30, f[1] + rise, f[2] + (float)((h >> 8) % 61) - 30};
        const float d[3] = {p[0] - kEye[0], p[1] - kEye[1], p[2] - kEye[2]};
        float scale = dot3(d, viewForward);
        scale = scale < 20 ? 1 : 1 + scale * 0.004f;
        const float up = 1.5f * scale, right = 1.5f * scale;
        glColor3ub((GLubyte)(200 + h % 56), (GLubyte)(60 + (h >> 4) % 120), (GLubyte)((h >> 12) % 40));
        glTexCoord2f(0, 0), glVertex3fv(p);
        glTexCoord2f(1, 0), glVertex3f(p[0] + viewUp[0] * up, p[1] + viewUp[1] * up, p[2] + viewUp[2] * up);
        glTexCoord2f(0, 1), glVertex3f(p[0] + viewRight[0] * right, p[1] + viewRight[1] * right, p[2] + viewRight[2] * right);
    }
    glEnd();
    glDisable(GL_BLEND);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gameCounts.particles = kParticles;
}

// The held weapon, in eye space, in the front part of the depth range.
void drawWeapon() {
    glDepthRange(0, 0.3);
    glShadeModel(GL_SMOOTH);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(4, -5, -8);
    glRotatef(-90, 1, 0, 0);  // its axis along the view
    glRotatef((float)(frameNumber % 8), 0, 0, 1);
    bind(kSkinBase + models[kWeaponModel].skin);
    const float light[3] = {0.3f, 0.6f, 0.7f};
    drawModel(models[kWeaponModel], light);
    glPopMatrix();
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glShadeModel(GL_FLAT);
    glDepthRange(0, 1);
    gameCounts.modelTriangles += modelTriangles(models[kWeaponModel]);
}

void drawOverlay() {
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 480, 0, -99999, 99999);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glColor4f(1, 1, 1, 1);
    // Status bar: its two bars, then the numbers, the face and the icons from the scrap.
    bind(kStatusBar);
    drawPicture(160, 432, 320, 24, 0, 0, 1, 0.75f);
    drawPicture(160, 456, 320, 24, 0, 0.25f, 1, 1);
    bind(kScrap);
    for (int k = 0; k < 9; k++) {
        const int digit = (frameNumber + k * 7) % 10;
        const float x = 184 + (k / 3) * 112 + (k % 3) * 24;
        drawPicture(x, 456, 24, 24, (float)(digit % 8) / 8, (float)(digit / 8) / 8, (float)(digit % 8 + 1) / 8,
                    (float)(digit / 8 + 1) / 8);
    }
    drawPicture(296, 456, 24, 24, 0, 0.5f, 0.125f, 0.625f);  // face
    for (int k = 0; k < 4; k++) drawPicture(168 + 24 * k, 432, 24, 24, 0.125f * k, 0.75f, 0.125f * (k + 1), 0.875f);
    // Text: the notify lines, a centred line and the frame rate.
    bind(kCharacters);
    for (int k = 0; k < 4; k++) drawString(0, (float)(k * 8), kNotifyLines[k]);
    drawString(208, 160, "The door is locked");
    drawString(560, 8, "31 fps");
    drawString(316, 236, "+");  // crosshair
    // The damage flash.
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glColor4f(0.8f, 0.2f, 0.1f, 0.25f);
    glBegin(GL_QUADS);
    glVertex2f(0, 0), glVertex2f(640, 0), glVertex2f(640, 480), glVertex2f(0, 480);
    glEnd();
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
}

void makeTextures() {
    for (int t = 0; t < kWorldTextures; t++) {
        const int w = kTextureSides[t][0], h = kTextureSides[t][1];
        uploadMipmapped((GLuint)(1 + t), surfaceTexels(w, h, 1000 + (uint32_t)t), w, h);
    }
    for (int k = 0; k < kSkinTextures; k++) {
        const int w = k & 1 ? 256 : 128, h = 128;
        uploadMipmapped((GLuint)(kSkinBase + k), surfaceTexels(w, h, 2000 + (uint32_t)k), w, h);
    }
    // Sky: solid stars and clouds whose alpha follows their density.
    std::vector<uint8_t> solid(128 * 128 * 4), clouds(128 * 128 * 4), water = surfaceTexels(64, 64, 3001);
    for (int i = 0; i < 128 * 128; i++) {
        const int x = i & 127, y = i >> 7;
        const int density = (int)(64 + 60 * sinf(x * 0.098f) * cosf(y * 0.147f) + hash32((uint32_t)i) % 64);
        uint8_t* s = &solid[i * 4];
        uint8_t* c = &clouds[i * 4];
        s[0] = (uint8_t)(40 + hash32((uint32_t)i + 77) % 30), s[1] = 20, s[2] = (uint8_t)(60 + y / 4), s[3] = 255;
        c[0] = c[1] = c[2] = clampByte(density + 100), c[3] = clampByte(density * 2 - 60);
    }
    uploadMipmapped(kSolidSky, solid, 128, 128);
    uploadMipmapped(kCloudSky, clouds, 128, 128);
    for (size_t i = 0; i < water.size(); i += 4) water[i] /= 3, water[i + 2] = clampByte(water[i + 2] + 80);
    uploadMipmapped(kWater, water, 64, 64);
    // The particle: a round dot.
    std::vector<uint8_t> dot(8 * 8 * 4);
    for (int i = 0; i < 64; i++) {
        const int x = i & 7, y = i >> 3, r2 = (2 * x - 7) * (2 * x - 7) + (2 * y - 7) * (2 * y - 7);
        dot[i * 4] = dot[i * 4 + 1] = dot[i * 4 + 2] = 255;
        dot[i * 4 + 3] = r2 <= 36 ? 255 : 0;
    }
    uploadPicture(kParticle, dot, 8, 8, GL_LINEAR);
    // The character sheet: 256 glyphs of 8 x 8 texels of our own, transparent around them.
    std::vector<uint8_t> chars(128 * 128 * 4);
    for (int i = 0; i < 128 * 128; i++) {
        const int x = i & 127, y = i >> 7, c = (y / 8) * 16 + x / 8;
        const bool on = (x & 7) && (y & 7) != 7 && (hash2((uint32_t)c, (uint32_t)((y & 7) * 8 + (x & 7))) & 3) != 0;
        chars[i * 4] = chars[i * 4 + 1] = 220, chars[i * 4 + 2] = 160, chars[i * 4 + 3] = on ? 255 : 0;
    }
    uploadPicture(kCharacters, chars, 128, 128, GL_NEAREST);
    std::vector<uint8_t> bar = surfaceTexels(256, 32, 3002), scrap = surfaceTexels(256, 256, 3003);
    for (size_t i = 3; i < scrap.size(); i += 16) scrap[i] = 0;  // holes the alpha test drops
    uploadPicture(kStatusBar, bar, 256, 32, GL_LINEAR);
    uploadPicture(kScrap, scrap, 256, 256, GL_LINEAR);
    // Lightmap pages, one level each.
    for (size_t p = 0; p < pages.size(); p++) {
        glBindTexture(GL_TEXTURE_2D, (GLuint)(kLightmapBase + p));
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, kPageSide, kPageSide, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                     pages[p].luxels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
}

}  // namespace

void gameSetup() {
    computeView();
    buildLevel();
    buildModels();
    makeTextures();
    keepVisible(&worldPolygons);
    keepVisible(&skyPolygons);
    keepVisible(&waterPolygons);
    textureChains.assign(kWorldTextures, {});
    pageChains.assign(pages.size(), {});
    for (size_t i = 0; i < worldPolygons.size(); i++) {
        textureChains[worldPolygons[i].texture].push_back((int)i);
        pageChains[worldPolygons[i].page].push_back((int)i);
    }
    glClearColor(0, 0, 0, 1);
    glAlphaFunc(GL_GREATER, 0.666f);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glEnable(GL_TEXTURE_2D);
    currentTexture = -1;
    bound.assign(kLightmapBase + pages.size(), false);
    // A first frame: the routines of its states are made and its texture
    // copies taken before the frames that count.
    gameFrame();
    glFinish();
}

// GLBENCH_GAME_SKIP: parts of the frame left out, by name (to see what each costs).
bool drawn(const char* part) {
    static const char* skip = getenv("GLBENCH_GAME_SKIP");
    return !skip || !strstr(skip, part);
}

void gameFrame() {
    gameCounts = GameCounts();
    bound.assign(bound.size(), false);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, 640, 480);
    loadView();
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthRange(0, 1);
    glShadeModel(GL_FLAT);
    glColor4f(1, 1, 1, 1);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (drawn("world")) drawWorld();
    if (drawn("sky")) drawSky();
    if (drawn("lightmaps")) drawLightmaps();
    if (drawn("models")) drawModels();
    if (drawn("water")) drawWater();
    if (drawn("particles")) drawParticles();
    if (drawn("weapon")) drawWeapon();
    if (drawn("overlay")) drawOverlay();
    frameNumber++;
}
