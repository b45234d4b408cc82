/*
 * Draws a frame as textured quads: the world's sprites through the main camera first, then the UI
 * canvases, then ImGui and the overlays on top. Install brings up the renderer and audio and
 * registers frame hooks, and from then on the frame loop drives everything through them. Both the
 * world and UI passes reduce what they draw to four screen corners and four texture coordinates
 * for the Batcher, which picks the cheapest device call. The UI walk also numbers each graphic for
 * hit order, so it runs even when nothing is drawn. Hooks, overlays and counters live in one
 * shared State.
 */
#include "engine/app/RenderSystem.h"

#include "engine/anim/Animator.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/frame/FrameHooks.h"
#include "engine/frame/Screen.h"
#include "engine/platform/Font.h"
#include "engine/platform/RenderDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ImGuiLayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Engine {

using Platform::DrawVertex;
using Platform::RenderDevice;

namespace {

struct State {
    RenderStats stats;
    std::vector<int> hooks;
    std::map<int, RenderSystem::Overlay> overlays;
    int nextOverlay = 1;
    bool installed = false;
};

// Built on first use, so overlays can be added before Install has run.
State &S() {
    static State state;
    return state;
}

uint8_t Byte(float v) {
    // Adding a half rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. Clamping first keeps the cast
    // within 0 to 255.
    return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f);
}

Platform::DrawRect ToDevice(Rect r) {
    return {r.x, r.y, r.width, r.height};
}

Platform::DrawColor ToDevice(Color c) {
    return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

// Mirrored left-right only, in SDL's own software renderer the texture's mirrored copy is
// drawn unmirrored: far faster there than a mirrored draw. A GPU mirrors for free, and our
// software drawing mirrors as it copies: neither needs a second texture.
void DrawTextureRect(const Texture &texture, Rect src, Rect dst, bool flipX, bool flipY,
                     Color color) {
    Platform::TextureId id = Platform::kNoTexture;
    if (flipX && !flipY && RenderDevice::mirrorsByCopy()) {
        id = texture.mirroredDeviceTexture();
        // The same region counted from the other edge: x = 10, width 20 in a texture 100 wide
        // becomes 100 - 10 - 20 = 70. flipX is then cleared, or the device would mirror it back.
        src.x = static_cast<float>(texture.width()) - src.x - src.width;
        flipX = false;
    } else {
        id = texture.deviceTexture();
    }
    if (id != Platform::kNoTexture)
        RenderDevice::DrawRectangle(id, ToDevice(src), ToDevice(dst), flipX, flipY,
                                    ToDevice(color));
}

// Collects quads and sends them to the renderer one run of the same texture at a time.
class Batcher final {
public:
    explicit Batcher(RenderStats &stats) : stats_(stats) {}

    // Tries three ways in turn: rectangle copy, turned copy, then two triangles added to the
    // batch. Quads without a texture always take the triangles, as plain colour.
    void Quad(const Texture *texture, const Vec2 corners[4], const Vec2 uvs[4], Color color) {
        // Corners run lower-left, upper-left, upper-right, lower-right on screen. Upright
        // rectangles take the renderer's rectangle copy, much faster in software.
        if (texture != nullptr && corners[0].x == corners[1].x && corners[2].x == corners[3].x &&
            corners[1].y == corners[2].y && corners[0].y == corners[3].y && uvs[0].x == uvs[1].x &&
            uvs[0].y == uvs[3].y && uvs[1].y == uvs[2].y) {
            // This draw skips the batch, so quads collected earlier must go out first or they
            // would land on top of it.
            Flush();
            const float w = static_cast<float>(texture->width());
            const float h = static_cast<float>(texture->height());
            const float u0 = std::min(uvs[0].x, uvs[2].x), u1 = std::max(uvs[0].x, uvs[2].x);
            const float v0 = std::min(uvs[0].y, uvs[1].y), v1 = std::max(uvs[0].y, uvs[1].y);
            const Rect src(u0 * w, v0 * h, (u1 - u0) * w, (v1 - v0) * h);
            const float x0 = std::min(corners[0].x, corners[2].x);
            const float y0 = std::min(corners[0].y, corners[1].y);
            const Rect dst(x0, y0, std::fabs(corners[2].x - corners[0].x),
                           std::fabs(corners[1].y - corners[0].y));
            // Mirrored when the texture runs the other way than the screen corners.
            const bool flipX = (uvs[2].x < uvs[0].x) != (corners[2].x < corners[0].x);
            const bool flipY = (uvs[1].y > uvs[0].y) != (corners[1].y > corners[0].y);
            // An upright quad without area draws nothing and is not counted; it does not fall
            // through to the triangles.
            if (src.width > 0.0f && src.height > 0.0f && dst.width > 0.0f && dst.height > 0.0f) {
                DrawTextureRect(*texture, src, dst, flipX, flipY, color);
                ++stats_.drawCalls;
            }
            return;
        }
        if (texture != nullptr && TurnedRect(*texture, corners, uvs, color))
            return;
        // One device call takes one texture, so a change of texture ends the run. Draw order is
        // kept because quads are never regrouped.
        if (texture != current_)
            Flush();
        current_ = texture;
        // Indices count from the start of the run: the second quad has base 4 and adds 4, 5, 6 and
        // 4, 6, 7.
        const int base = static_cast<int>(vertices_.size());
        const uint8_t r = Byte(color.r), g = Byte(color.g), b = Byte(color.b), a = Byte(color.a);
        for (int i = 0; i < 4; ++i) {
            DrawVertex v;
            v.x = corners[i].x;
            v.y = corners[i].y;
            v.r = r;
            v.g = g;
            v.b = b;
            v.a = a;
            v.u = uvs[i].x;
            v.v = uvs[i].y;
            vertices_.push_back(v);
        }
        for (int i : {0, 1, 2, 0, 2, 3})
            indices_.push_back(base + i);
    }

    // A turned rectangle with an upright texture region goes through the renderer's
    // rotated copy, which the software renderer does far faster than triangles.
    bool TurnedRect(const Texture &texture, const Vec2 corners[4], const Vec2 uvs[4], Color color) {
        // Every test that can return false comes before the Flush below, so a refused quad leaves
        // the batch as it was and can still join it as triangles.
        if (!(uvs[0].x == uvs[1].x && uvs[0].y == uvs[3].y && uvs[1].y == uvs[2].y))
            return false;
        const Vec2 up = corners[1] - corners[0];
        const Vec2 right = corners[3] - corners[0];
        const float w = right.magnitude();
        const float h = up.magnitude();
        if (w <= 0.0f || h <= 0.0f)
            return false;
        // The dot product is w * h times the cosine of the angle between the edges, so the limit
        // accepts corners within about 0.06 degrees of square.
        const float dot = up.x * right.x + up.y * right.y;
        if (std::fabs(dot) > 1e-3f * w * h)
            return false; // sheared: triangles
        // Two square edges do not prove a rectangle: the corner opposite the first must also lie
        // where they lead, within a hundredth of a pixel.
        const Vec2 far = corners[0] + up + right;
        if (std::fabs(far.x - corners[2].x) > 0.01f || std::fabs(far.y - corners[2].y) > 0.01f) {
            return false;
        }
        // On screen (y down) an unmirrored quad has "up" counter-clockwise of "right".
        const bool mirrored = right.x * up.y - right.y * up.x > 0.0f;
        const float tw = static_cast<float>(texture.width());
        const float th = static_cast<float>(texture.height());
        const float u0 = std::min(uvs[0].x, uvs[3].x), u1 = std::max(uvs[0].x, uvs[3].x);
        const float v0 = std::min(uvs[0].y, uvs[1].y), v1 = std::max(uvs[0].y, uvs[1].y);
        const Rect src(u0 * tw, v0 * th, (u1 - u0) * tw, (v1 - v0) * th);
        if (src.width <= 0.0f || src.height <= 0.0f)
            return false;
        const bool flipX = uvs[3].x < uvs[0].x;
        // A mirrored quad is drawn as a turn plus a vertical flip. Mirrored left-right, "right"
        // points left, so the angle below is 180 degrees; turning by that and flipping vertically
        // leaves just the left-right mirroring.
        const bool flipY = (uvs[1].y > uvs[0].y) != mirrored;
        const Vec2 centre = (corners[0] + corners[2]) * 0.5f;
        // The angle of the lower edge with y pointing down: an edge of (0, 10) gives 90 degrees.
        // The target rectangle is given unturned, around the quad's centre.
        const double degrees = std::atan2(right.y, right.x) * 180.0 / 3.14159265358979323846;
        Flush();
        RenderDevice::DrawTurnedRectangle(
            texture.deviceTexture(), ToDevice(src),
            ToDevice(Rect(centre.x - w * 0.5f, centre.y - h * 0.5f, w, h)), degrees, flipX, flipY,
            ToDevice(color));
        ++stats_.drawCalls;
        return true;
    }

    // Does nothing on an empty batch, so it can be called before any direct draw. It must also be
    // called at the end of a pass, since leftover quads are lost with the Batcher.
    void Flush() {
        if (!vertices_.empty()) {
            // A texture the renderer cannot hold draws nothing (not plain colour).
            const Platform::TextureId id =
                current_ != nullptr ? current_->deviceTexture() : Platform::kNoTexture;
            if (current_ == nullptr || id != Platform::kNoTexture) {
                RenderDevice::DrawTriangles(id, vertices_.data(),
                                            static_cast<int>(vertices_.size()), indices_.data(),
                                            static_cast<int>(indices_.size()));
            }
            ++stats_.drawCalls;
        }
        vertices_.clear();
        indices_.clear();
    }

private:
    RenderStats &stats_;
    // Not owned: the texture has to stay alive until the run that uses it is flushed.
    const Texture *current_ = nullptr;
    std::vector<DrawVertex> vertices_;
    std::vector<int> indices_;
};

// Texture coordinates of a sprite's corners (lower-left, upper-left, upper-right,
// lower-right), with optional mirroring.
void SpriteUVs(const Sprite &s, bool flipX, bool flipY, Vec2 out[4]) {
    // The sprite must have a texture; callers check this first.
    const Texture &t = *s.texture();
    const Rect src = s.sourceRectTopDown();
    // A 32 by 32 region at (32, 0) in a 128 by 64 texture gives u from 0.25 to 0.5 and v from 0 at
    // the top to 0.5 at the bottom.
    const float u0 = src.x / static_cast<float>(t.width());
    const float u1 = (src.x + src.width) / static_cast<float>(t.width());
    const float vTop = src.y / static_cast<float>(t.height());
    const float vBottom = (src.y + src.height) / static_cast<float>(t.height());
    float l = u0, r = u1, b = vBottom, top = vTop;
    if (flipX)
        std::swap(l, r);
    if (flipY)
        std::swap(b, top);
    out[0] = {l, b};
    out[1] = {l, top};
    out[2] = {r, top};
    out[3] = {r, b};
}

void DrawWorld(Batcher &batch, RenderStats &stats) {
    const Camera *camera = Camera::main();
    // Without a main camera the world is left out, but the UI is still drawn.
    if (camera == nullptr)
        return;
    std::vector<SpriteRenderer *> visible;
    for (SpriteRenderer *r : SpriteRenderer::all()) {
        if (!r->sprite || !r->sprite->texture() || !r->isActiveAndEnabled())
            continue;
        visible.push_back(r);
    }
    // Later sprites cover earlier ones, so this order is what the player sees. Equal sorting
    // orders fall back to creation order, which keeps overlaps from changing between frames.
    std::stable_sort(visible.begin(), visible.end(),
                     [](const SpriteRenderer *a, const SpriteRenderer *b) {
                         if (a->sortingOrder != b->sortingOrder)
                             return a->sortingOrder < b->sortingOrder;
                         return a->creationOrder() < b->creationOrder();
                     });
    const Vec3 eye = camera->transform().position();
    const float k = camera->pixelsPerUnit();
    const float cx = camera->screenCentre().x;
    const float cy = camera->screenCentre().y;
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    for (SpriteRenderer *r : visible) {
        const Sprite &s = *r->sprite;
        Rect local = s.bounds();
        float x0 = local.x, x1 = local.x + local.width;
        float y0 = local.y, y1 = local.y + local.height;
        // Mirroring is about the sprite's origin, like turning the object around.
        if (r->flipX) {
            // Swapping before negating keeps x0 the smaller: a sprite from -1 to 3 becomes -3 to
            // 1.
            std::swap(x0, x1);
            x0 = -x0;
            x1 = -x1;
        }
        if (r->flipY) {
            std::swap(y0, y1);
            y0 = -y0;
            y1 = -y1;
        }
        const Affine2D m = r->transform().localToWorld();
        const Vec2 localCorners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
        Vec2 screen[4];
        float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
        for (int i = 0; i < 4; ++i) {
            const Vec3 p = m.Apply(Vec3(localCorners[i].x, localCorners[i].y, 0.0f));
            // World y points up and screen y down, hence the minus. With the eye at the origin,
            // 100 pixels per unit and the centre at (640, 360), the point (1, 1) lands on (740,
            // 260).
            screen[i] = {cx + (p.x - eye.x) * k, cy - (p.y - eye.y) * k};
            minX = std::min(minX, screen[i].x);
            maxX = std::max(maxX, screen[i].x);
            minY = std::min(minY, screen[i].y);
            maxY = std::max(maxY, screen[i].y);
        }
        // Tests the box around the four corners, so a turned sprite near an edge may be drawn
        // though none of it shows, but a visible one is never dropped.
        if (maxX < 0.0f || minX > w || maxY < 0.0f || minY > h)
            continue;
        Vec2 uv[4];
        // The corners were mirrored about the origin; the texture is mirrored with them.
        SpriteUVs(s, false, false, uv);
        // After mirroring, corner 0 is where the sprite's right side ended up, so it takes the
        // right side's coordinates.
        if (r->flipX) {
            std::swap(uv[0], uv[3]);
            std::swap(uv[1], uv[2]);
        }
        if (r->flipY) {
            std::swap(uv[0], uv[1]);
            std::swap(uv[2], uv[3]);
        }
        batch.Quad(s.texture().get(), screen, uv, r->color);
        ++stats.sprites;
    }
}

// --- UI -------------------------------------------------------------------------------

struct UiPass {
    Batcher *batch = nullptr; // null: only the draw order is refreshed
    RenderStats *stats = nullptr;
    float scale = 1.0f;
    // Last number given out; the canvas's rank sits in the bits above the low 32.
    int64_t depth = 0;
    uint64_t frame = 0;
};

Vec2 ToScreen(const Affine2D &m, float x, float y, float scale) {
    const Vec3 c = m.Apply(Vec3(x, y, 0.0f));
    // Scales canvas units to pixels and turns y over: at scale 2 on a screen 720 high, (10, 20)
    // becomes (20, 680).
    return {c.x * scale, static_cast<float>(Screen::height()) - c.y * scale};
}

void DrawImage(UiPass &pass, Image &img, const Rect &r, const Affine2D &m) {
    Color color = img.color * img.tint;
    if (color.a <= 0.0f)
        return;
    float x0 = r.x, x1 = r.x + r.width, y0 = r.y, y1 = r.y + r.height;
    float u0 = 0, u1 = 1, vb = 1, vt = 0;
    const Texture *tex = nullptr;
    if (img.sprite && img.sprite->texture()) {
        const Sprite &s = *img.sprite;
        tex = s.texture().get();
        Vec2 uv[4];
        SpriteUVs(s, false, false, uv);
        u0 = uv[0].x;
        u1 = uv[2].x;
        vb = uv[0].y;
        vt = uv[1].y;
        // Shrinks one side and centres the result. An aspect of 2 in a 300 by 100 rectangle gives
        // a width of 200, with 50 left free on either side.
        if (img.preserveAspect && s.pixelHeight() > 0 && r.height > 0) {
            const float aspect = s.pixelWidth() / s.pixelHeight();
            if (r.width / r.height > aspect) {
                const float w = r.height * aspect;
                x0 = r.x + (r.width - w) * 0.5f;
                x1 = x0 + w;
            } else {
                const float hh = r.width / aspect;
                y0 = r.y + (r.height - hh) * 0.5f;
                y1 = y0 + hh;
            }
        }
    }
    // Cuts the rectangle and its texture coordinates by the same share, so the picture is
    // uncovered rather than squeezed. This follows the aspect fit, so the share is of the fitted
    // picture.
    if (img.type == Image::Type::Filled) {
        const float f = Clamp01(img.fillAmount);
        if (f <= 0.0f)
            return;
        if (img.fillMethod == Image::FillMethod::Horizontal) {
            if (img.fillOrigin == 0) {
                x1 = x0 + (x1 - x0) * f;
                u1 = u0 + (u1 - u0) * f;
            } else {
                x0 = x1 - (x1 - x0) * f;
                u0 = u1 - (u1 - u0) * f;
            }
        } else {
            if (img.fillOrigin == 0) {
                y1 = y0 + (y1 - y0) * f;
                // v runs from 1 at the bottom to 0 at the top, so a quarter filled from the bottom
                // moves vt to 0.75.
                vt = vb + (vt - vb) * f;
            } else {
                y0 = y1 - (y1 - y0) * f;
                vb = vt - (vt - vb) * f;
            }
        }
    }
    const Vec2 corners[4] = {ToScreen(m, x0, y0, pass.scale), ToScreen(m, x0, y1, pass.scale),
                             ToScreen(m, x1, y1, pass.scale), ToScreen(m, x1, y0, pass.scale)};
    const Vec2 uvs[4] = {{u0, vb}, {u0, vt}, {u1, vt}, {u1, vb}};
    pass.batch->Quad(tex, corners, uvs, color);
    ++pass.stats->uiElements;
}

void DrawText(UiPass &pass, Text &text, const Rect &r, const Affine2D &m) {
    const Color color = text.color * text.tint;
    if (color.a <= 0.0f || text.text.empty())
        return;
    const auto &tex = text.RenderedTexture(r.width);
    if (!tex)
        return;
    const float w = static_cast<float>(tex->width());
    const float h = static_cast<float>(tex->height());
    // Relies on the alignment values running row by row from the top, three to a row: 5 is column
    // 2, row 1, the right of the middle row.
    const int a = static_cast<int>(text.alignment);
    const int column = a % 3;
    const int row = a / 3;
    float x0 = r.x;
    if (column == 1)
        x0 = r.x + (r.width - w) * 0.5f;
    if (column == 2)
        x0 = r.x + r.width - w;
    // The text keeps its texture's size and may overhang the rectangle. In the middle row, a
    // height of 100 and text 20 high put top at 60 and the bottom at 40.
    float top = r.y + r.height;
    if (row == 1)
        top = r.y + (r.height + h) * 0.5f;
    if (row == 2)
        top = r.y + h;
    // Rounded in canvas units, before the map and scale are applied.
    x0 = std::round(x0);
    top = std::round(top);
    const Vec2 corners[4] = {ToScreen(m, x0, top - h, pass.scale), ToScreen(m, x0, top, pass.scale),
                             ToScreen(m, x0 + w, top, pass.scale),
                             ToScreen(m, x0 + w, top - h, pass.scale)};
    const Vec2 uvs[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    pass.batch->Quad(tex.get(), corners, uvs, color);
    ++pass.stats->uiElements;
}

void WalkUi(UiPass &pass, Transform &t, const Rect &rect, const Affine2D &map) {
    GameObject &go = t.gameObject();
    // An inactive object hides its whole subtree, while a disabled graphic below is skipped alone
    // and its children are still visited.
    if (!go.activeInHierarchy())
        return;
    for (const auto &c : go.components()) {
        auto *g = dynamic_cast<Graphic *>(c.get());
        if (g == nullptr || !g->isActiveAndEnabled())
            continue;
        // Numbered before drawing, so a parent ranks below its children and earlier siblings below
        // later ones. Graphics that end up drawing nothing, such as fully transparent images, are
        // numbered too.
        g->MarkDrawn(++pass.depth, pass.frame);
        if (pass.batch == nullptr)
            continue;
        if (auto *img = dynamic_cast<Image *>(g))
            DrawImage(pass, *img, rect, map);
        else if (auto *text = dynamic_cast<Text *>(g))
            DrawText(pass, *text, rect, map);
    }
    for (Transform *child : t.children()) {
        Rect cr;
        Affine2D cm;
        RectTransform::ChildLayout(rect, map, *child, cr, cm);
        WalkUi(pass, *child, cr, cm);
    }
}

std::vector<Canvas *> RootCanvases() {
    std::vector<Canvas *> roots;
    for (Canvas *c : Canvas::all()) {
        if (!c->isActiveAndEnabled())
            continue;
        // A nested canvas is reached while walking its root, so listing it here would draw it
        // twice. Its own sortingOrder therefore has no part in the drawing order.
        if (Canvas::RootOf(c->gameObject()) != c)
            continue;
        roots.push_back(c);
    }
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas *a, const Canvas *b) {
        if (a->sortingOrder != b->sortingOrder)
            return a->sortingOrder < b->sortingOrder;
        return a->creationOrder() < b->creationOrder();
    });
    return roots;
}

// With a null batch the walk only renumbers the graphics and leaves the counters in stats
// untouched.
void PassUi(Batcher *batch, RenderStats &stats) {
    UiPass pass;
    pass.batch = batch;
    pass.stats = &stats;
    pass.frame = static_cast<uint64_t>(std::max(1, Time::frameCount));
    int64_t rank = 0;
    for (Canvas *canvas : RootCanvases()) {
        // Later canvases are hit first: their depths are all larger.
        pass.depth = (++rank) << 32;
        pass.scale = canvas->scaleFactor();
        WalkUi(pass, canvas->transform(), canvas->rect(), Affine2D{});
    }
}

void InstallHooks() {
    State &s = S();
    s.hooks.push_back(
        FrameHooks::Add(FramePhase::BeginFrame, "audio mix", [] { AudioSystem::BeginFrame(); }));
    s.hooks.push_back(
        FrameHooks::Add(FramePhase::PreUpdate, "imgui frame", [] { ImGuiLayer::BeginFrame(); }));
    s.hooks.push_back(
        FrameHooks::Add(FramePhase::Animation, "animators", [] { Animator::UpdateAll(); }));
    // The UI's draw order also decides pointer hits, so it is refreshed in every frame,
    // including headless frames that are not drawn.
    s.hooks.push_back(FrameHooks::Add(
        FramePhase::Animation, "ui order",
        [] {
            // In drawn frames the draw hook walks the UI and numbers it, so a walk here would be
            // repeated work.
            if (!Application::isRenderingFrame())
                PassUi(nullptr, S().stats);
        },
        100));
    s.hooks.push_back(FrameHooks::Add(FramePhase::Audio, "audio sources", [] {
        // Sources are synced before the audio frame is closed, so that this frame's changes are
        // part of it.
        AudioSource::SyncAll();
        AudioSystem::EndFrame();
    }));
    s.hooks.push_back(
        FrameHooks::Add(FramePhase::Render, "draw", [] { RenderSystem::RenderFrame(); }));
    // A frame that was not drawn still closes its ImGui frame.
    s.hooks.push_back(
        FrameHooks::Add(FramePhase::EndFrame, "imgui end", [] { ImGuiLayer::FinishFrame(false); }));
    FrameHooks::SetScreenshotWriter([](const std::string &path) { return Screenshot::Save(path); });
}

} // namespace

void RenderSystem::Install() {
    State &s = S();
    // Installing twice starts over; otherwise every hook would be registered a second time and run
    // twice a frame.
    if (s.installed)
        Uninstall();
    s.installed = true;
    RenderDevice::AttachPlatformRenderer();
    AudioSystem::Init(Application::isHeadless() ? AudioBackend::Manual : AudioBackend::Device);
    InstallHooks();
}

void RenderSystem::Uninstall() {
    State &s = S();
    // Hooks go first so that none can call into a system that is already shut down. The device
    // goes last, after ImGui and the fonts. Overlays are not removed and are drawn again after the
    // next Install.
    for (int id : s.hooks)
        FrameHooks::Remove(id);
    s.hooks.clear();
    FrameHooks::SetScreenshotWriter(nullptr);
    AudioSystem::Shutdown();
    ImGuiLayer::Shutdown();
    Platform::Font::CloseAll();
    RenderDevice::Detach();
    s.installed = false;
}

bool RenderSystem::isInstalled() {
    return S().installed;
}

void RenderSystem::RenderFrame() {
    State &s = S();
    // Cleared before the renderer is checked, so a frame that could not be drawn reports zeros.
    s.stats = RenderStats{};
    if (!RenderDevice::EnsureRenderer(Screen::kLogicalWidth, Screen::kLogicalHeight))
        return;
    const Camera *camera = Camera::main();
    RenderDevice::Clear(ToDevice(camera != nullptr ? camera->backgroundColor : Color::black()));
    Batcher batch(s.stats);
    DrawWorld(batch, s.stats);
    batch.Flush();
    PassUi(&batch, s.stats);
    // Sends the last run of UI quads; it has to come before FinishDrawing and before ImGui draws
    // over the UI.
    batch.Flush();
    RenderDevice::FinishDrawing();
    ImGuiLayer::EndFrameAndDraw();
    // Runs in the order of adding, since ids only grow. An overlay must not remove itself during
    // its call, because that would erase the entry this loop stands on.
    for (auto &[id, overlay] : s.overlays)
        overlay();
}

const RenderStats &RenderSystem::lastFrameStats() {
    // Refers to the live counters, which the next RenderFrame overwrites; copy them to compare
    // frames. Frames that are not drawn leave them unchanged.
    return S().stats;
}

int RenderSystem::AddOverlay(Overlay overlay) {
    State &s = S();
    // Ids start at 1 and are not reused, so an old id cannot remove a newer overlay.
    const int id = s.nextOverlay++;
    s.overlays[id] = std::move(overlay);
    return id;
}

void RenderSystem::RemoveOverlay(int id) {
    // An unknown or already removed id has no effect.
    S().overlays.erase(id);
}

} // namespace Engine
