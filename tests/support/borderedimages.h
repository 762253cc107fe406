// Image calls that take a border, each with a width or height of 2 beside a
// border of 1 (no texel inside the border), and their accepted neighbours:
// the refused ones give GL_INVALID_VALUE immediately and from a display list
// and leave the bound texture's level as it was.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include <GL/gl.h>

struct BorderedImageCall {
    const char* name;
    GLenum target;  // the texture whose level 0 must stay 4 texels wide when refused
    GLenum error;
    std::function<void()> call;
};

inline const std::vector<BorderedImageCall>& borderedImageCalls() {
    static const uint8_t texels[6 * 6] = {};
    static const std::vector<BorderedImageCall> calls = {
        {"glTexImage1D width 2", GL_TEXTURE_1D, GL_INVALID_VALUE,
         [] { glTexImage1D(GL_TEXTURE_1D, 0, GL_LUMINANCE, 2, 1, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels); }},
        {"glTexImage1D proxy width 2", GL_TEXTURE_1D, GL_INVALID_VALUE,
         [] { glTexImage1D(GL_PROXY_TEXTURE_1D, 0, GL_LUMINANCE, 2, 1, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels); }},
        {"glTexImage2D width 2", GL_TEXTURE_2D, GL_INVALID_VALUE,
         [] { glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 2, 6, 1, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels); }},
        {"glTexImage2D height 2", GL_TEXTURE_2D, GL_INVALID_VALUE,
         [] { glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 6, 2, 1, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels); }},
        {"glTexImage2D 2x2", GL_TEXTURE_2D, GL_INVALID_VALUE,
         [] { glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 2, 2, 1, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels); }},
        {"glTexImage2D proxy width 2", GL_TEXTURE_2D, GL_INVALID_VALUE,
         [] { glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_LUMINANCE, 2, 3, 1, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels); }},
        {"glCopyTexImage1D width 2", GL_TEXTURE_1D, GL_INVALID_VALUE,
         [] { glCopyTexImage1D(GL_TEXTURE_1D, 0, GL_LUMINANCE, 0, 0, 2, 1); }},
        {"glCopyTexImage2D width 2", GL_TEXTURE_2D, GL_INVALID_VALUE,
         [] { glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 0, 0, 2, 3, 1); }},
        {"glCopyTexImage2D height 2", GL_TEXTURE_2D, GL_INVALID_VALUE,
         [] { glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 0, 0, 3, 2, 1); }},
        // The smallest bordered sizes, and the empty image without a border.
        {"glTexImage1D width 3", GL_TEXTURE_1D, GL_NO_ERROR,
         [] { glTexImage1D(GL_TEXTURE_1D, 0, GL_LUMINANCE, 3, 1, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels); }},
        {"glTexImage2D 3x3", GL_TEXTURE_2D, GL_NO_ERROR,
         [] { glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 3, 3, 1, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels); }},
        {"glCopyTexImage2D 3x3", GL_TEXTURE_2D, GL_NO_ERROR,
         [] { glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 0, 0, 3, 3, 1); }},
        {"glTexImage2D 0x0 without a border", GL_TEXTURE_2D, GL_NO_ERROR,
         [] { glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 0, 0, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels); }},
    };
    return calls;
}

// Runs every call after giving both targets a 4-texel-wide level 0, at once
// and compiled into a list then called; the description of each call whose
// error or refused level differs, or an empty string.
inline std::string checkBorderedImageCalls() {
    static const uint8_t four[4 * 4] = {};
    std::string wrong;
    for (const bool listed : {false, true})
        for (const BorderedImageCall& c : borderedImageCalls()) {
            glTexImage1D(GL_TEXTURE_1D, 0, GL_LUMINANCE, 4, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, four);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 4, 4, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, four);
            glGetError();
            if (listed) {
                glNewList(1, GL_COMPILE);
                c.call();
                glEndList();
                glCallList(1);
            } else {
                c.call();
            }
            const GLenum error = glGetError();
            GLint width = -1;
            glGetTexLevelParameteriv(c.target, 0, GL_TEXTURE_WIDTH, &width);
            const std::string what = std::string(c.name) + (listed ? " from a list" : "");
            if (error != c.error) wrong += what + ": error " + std::to_string(error) + "\n";
            else if (c.error != GL_NO_ERROR && width != 4) wrong += what + ": level 0 now " + std::to_string(width) + " wide\n";
        }
    glDeleteLists(1, 1);
    return wrong;
}
