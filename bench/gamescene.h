// The game scene: a frame made the way a classic first-person shooter's
// OpenGL renderer makes one (bench/gamescene.cpp).
#pragma once

// Textures, lightmap pages, the level's polygons, the models; the state the
// game sets once.
void gameSetup();
// One frame, without the buffer swap: world, lightmaps, sky, models, water,
// particles, the held weapon, the 2-D overlay and the damage flash.
void gameFrame();

// What one frame sends (the same every frame): printed by glbench --counts.
struct GameCounts {
    int worldPolygons;    // each drawn twice: textured, then its lightmap
    int skyPolygons;      // each drawn twice: solid, then the blended clouds
    int waterPolygons;
    int modelTriangles;   // in strips and fans, the weapon's among them
    int particles;
    int overlayQuads;     // status bar pictures and characters
    int textures;         // distinct textures bound
    int binds;            // glBindTexture calls
    int lightmapPages, subImageRows;
};
extern GameCounts gameCounts;
