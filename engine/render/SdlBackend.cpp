/*
 * Draws the engine's frames through an SDL renderer and passes the window's events on to Input.
 * Open builds an Impl that owns the window, the renderer and the caches of image textures, fonts
 * and rendered texts, which the drawing calls fill on first use. A frame runs from BeginFrame,
 * which advances the frame counter, through the drawing calls to Present, which releases stale
 * texts by that counter. Screen is refreshed from the renderer's output size after opening, a
 * resize or a change of display mode.
 */
#include "engine/render/SdlBackend.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_map>

#include "engine/base/EngineLog.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/DevOverlay.hpp"
#include "engine/render/FontLocator.hpp"
#include "engine/render/Screen.hpp"

#ifdef ZARVO_HAVE_IMGUI
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#endif

namespace engine {
namespace {

// Text textures not drawn for this many frames are released.
constexpr long kTextKeepFrames = 120;

// Holds whatever changes the rendered pixels. A new style field that affects the look must join
// both the members and operator<, or texts differing only in it would share one texture.
struct TextKey {
    std::string text;
    int size, wrap, outline;
    std::uint32_t color, outlineColor;
    bool bold;
    bool operator<(const TextKey& o) const {
        return std::tie(text, size, wrap, outline, color, outlineColor, bold) <
               std::tie(o.text, o.size, o.wrap, o.outline, o.color, o.outlineColor, o.bold);
    }
};

// The texture belongs to Impl::texts; w and h are its pixel size, outline included, and lastUsed
// is the number of the frame that last asked for it.
struct TextTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    long lastUsed = 0;
};

// Red goes in the highest byte and alpha in the lowest: bytes 255, 128, 0, 255 give 0xFF8000FF.
// Red is widened before the shift because 255 << 24 does not fit a signed int.
std::uint32_t Pack(Color c) {
    return (std::uint32_t(Color::Byte(c.r)) << 24) | (Color::Byte(c.g) << 16) | (Color::Byte(c.b) << 8) |
           Color::Byte(c.a);
}

SDL_Color ToSdl(Color c) { return {Color::Byte(c.r), Color::Byte(c.g), Color::Byte(c.b), Color::Byte(c.a)}; }

// Letters, digits and a few control codes keep their number, so Key must give them the same values
// as SDL does. The other keys need a case in the switch, or they reach Input as Key::Unknown.
Key MapKey(SDL_Keycode k) {
    if ((k >= 'a' && k <= 'z') || (k >= '0' && k <= '9') || k == 8 || k == 9 || k == 13 || k == 27 || k == 32 ||
        k == 127)
        return static_cast<Key>(k);
    switch (k) {
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_UP:
            return Key::Up;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_RSHIFT:
            return Key::RightShift;
        case SDLK_LCTRL:
            return Key::LeftCtrl;
        case SDLK_RCTRL:
            return Key::RightCtrl;
        case SDLK_F1:
            return Key::F1;
        case SDLK_F2:
            return Key::F2;
        case SDLK_F3:
            return Key::F3;
        case SDLK_F4:
            return Key::F4;
        case SDLK_KP_ENTER:
            return Key::KeypadEnter;
        default:
            return Key::Unknown;
    }
}

}  // namespace

struct SdlBackend::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::string fontPath;
    // Keyed by image file; a null texture marks an image that failed to load.
    std::unordered_map<std::string, SDL_Texture*> textures;
    std::map<std::tuple<int, int, bool>, TTF_Font*> fonts;  // (size, outline, bold)
    std::map<TextKey, TextTexture> texts;
    long frame = 0;
    // True once StartImGui has run, so that the destructor shuts down only what was started.
    bool imgui = false;

    // Goes from dependants to owners: ImGui's back ends and the textures need the renderer, fonts
    // must close before TTF_Quit, and the renderer goes before its window. It also runs when Open
    // gives up halfway, hence the null checks.
    ~Impl() {
#ifdef ZARVO_HAVE_IMGUI
        if (imgui) {
            ImGui_ImplSDLRenderer_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
        }
#endif
        for (auto& [k, t] : texts) SDL_DestroyTexture(t.texture);
        for (auto& [k, t] : textures)
            if (t) SDL_DestroyTexture(t);
        for (auto& [k, f] : fonts)
            if (f) TTF_CloseFont(f);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        TTF_Quit();
        IMG_Quit();
        // The video subsystem stays up until the process ends: quitting it unloads SDL's X
        // libraries, whose own small allocations would then be left behind unreachable.
    }

    void UpdateScreenSize() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        Screen::SetSize(w, h);
    }

    // The cache keeps ownership of the result. Images are not aged out as texts are, so a file
    // changed on disk is not read again by this back end.
    SDL_Texture* Texture(const std::string& file) {
        auto it = textures.find(file);
        if (it != textures.end()) return it->second;
        SDL_Texture* t = IMG_LoadTexture(renderer, file.c_str());
        if (!t)
            EngineLog::Error("Image " + file + " not loaded: " + IMG_GetError());
        else
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        textures.emplace(file, t);  // a failed image is not tried again every frame
        return t;
    }

    // Outline and bold are state set on the TTF_Font itself, so each combination gets a font of
    // its own instead of switching a shared one between layers. A failure is cached as null and
    // therefore logged once per combination; with no font path the result is null without a log
    // line, as Open has already warned.
    TTF_Font* Font(int size, int outline, bool bold) {
        auto key = std::make_tuple(size, outline, bold);
        if (auto it = fonts.find(key); it != fonts.end()) return it->second;
        TTF_Font* f = fontPath.empty() ? nullptr : TTF_OpenFont(fontPath.c_str(), size);
        if (f && outline > 0) TTF_SetFontOutline(f, outline);
        if (f && bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
        if (!f && !fontPath.empty()) EngineLog::Error("Font " + fontPath + " not opened: " + TTF_GetError());
        fonts.emplace(key, f);
        return f;
    }

    SDL_Surface* RenderLayer(std::string_view text, int size, int outline, int wrap, Color color, bool bold) {
        TTF_Font* f = Font(size, outline, bold);
        if (!f) return nullptr;
        // The copy supplies the terminating zero that a string_view may lack. SDL_ttf refuses text
        // of zero width, so an empty text becomes a space.
        const std::string s(text.empty() ? " " : text);
        // A wrap of 0 breaks only at newlines. Without the max, a negative width would turn into a
        // huge unsigned one.
        return TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), ToSdl(color), static_cast<Uint32>(std::max(0, wrap)));
    }

    // The text as one texture: the outline layer under the glyph layer.
    const TextTexture* Text(std::string_view text, const TextStyle& style) {
        // The clamped values go into the key, so sizes 600 and 512 share one entry.
        const int size = std::clamp(style.size, 1, 512), outline = std::clamp(style.outline, 0, 32);
        TextKey key{std::string(text),        size,      style.wrapWidth, outline, Pack(style.color),
                    Pack(style.outlineColor), style.bold};
        if (auto it = texts.find(key); it != texts.end()) {
            it->second.lastUsed = frame;
            return &it->second;
        }
        SDL_Surface* glyphs = RenderLayer(text, size, 0, style.wrapWidth, style.color, style.bold);
        // Nothing is cached on failure, so the next call tries again; the font lookup behind it is
        // cached, though.
        if (!glyphs) return nullptr;
        SDL_Surface* result = glyphs;
        if (outline > 0) {
            SDL_Surface* under = RenderLayer(text, size, outline, style.wrapWidth, style.outlineColor, style.bold);
            if (under) {
                // The outlined layer extends past the glyphs by the outline on each side, so the
                // glyphs are shifted inwards: an outline of 2 puts them at (2, 2).
                SDL_Rect at{outline, outline, glyphs->w, glyphs->h};
                // Blending lets the outline show through the transparent pixels of the glyph
                // layer, which a plain copy would overwrite.
                SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
                SDL_BlitSurface(glyphs, nullptr, under, &at);
                SDL_FreeSurface(glyphs);
                // From here result is the one surface left to free. If the outline layer failed,
                // result is still the glyph layer and the text appears without an outline.
                result = under;
            }
        }
        TextTexture t;
        t.texture = SDL_CreateTextureFromSurface(renderer, result);
        t.w = result->w;
        t.h = result->h;
        t.lastUsed = frame;
        SDL_FreeSurface(result);
        // A null texture is never stored, which is why the destructor and DropOldTexts destroy
        // without checking.
        if (!t.texture) return nullptr;
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
        // A std::map does not move its nodes, so the pointer stays good while other texts are
        // added, until DropOldTexts erases this entry.
        return &texts.emplace(std::move(key), t).first->second;
    }

    // Present calls this on every 60th frame, so a text lives somewhat longer than the limit: one
    // last used in frame 100 is kept at 180 (80 frames old) and released at 240 (140 frames old).
    void DropOldTexts() {
        for (auto it = texts.begin(); it != texts.end();) {
            if (frame - it->second.lastUsed > kTextKeepFrames) {
                SDL_DestroyTexture(it->second.texture);
                // erase returns the next entry, so this branch must not advance the iterator as
                // well.
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Needs the window, the renderer and fontPath in place. DrawOverlays calls it at the first
    // overlay, so runs without overlays never build ImGui's font atlas.
    void StartImGui() {
#ifdef ZARVO_HAVE_IMGUI
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Keeps ImGui from writing its window layout to a file in the working directory.
        io.IniFilename = nullptr;
        // The Korean ranges are named because ImGui's default range holds no Hangul. Without a
        // font path ImGui falls back to its built-in font.
        if (!fontPath.empty())
            io.Fonts->AddFontFromFileTTF(fontPath.c_str(), 16.0f, nullptr, io.Fonts->GetGlyphRangesKorean());
        ImGui_ImplSDL2_InitForSDLRenderer(window);
        ImGui_ImplSDLRenderer_Init(renderer);
        imgui = true;
#endif
    }
};

std::unique_ptr<SdlBackend> SdlBackend::Open(const std::string& title, int width, int height) {
    // Otherwise SDL would also make mouse events out of touches, and one tap would reach Input
    // both as a touch and as a click.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    // The software renderer draws into the window's surface: present that straight, not
    // through a second copy in OpenGL (a software one under Xvfb), which more than doubles
    // the frame time. A value set in the environment still wins.
    if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER); driver && SDL_strcasecmp(driver, "software") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        EngineLog::Warn(std::string("Video not started: ") + SDL_GetError());
        return nullptr;
    }
    // From here on, each early return lets Impl's destructor release what was already opened.
    auto impl = std::make_unique<Impl>();
    // Missing fonts are no reason to fail: Font then yields null and the window runs without
    // texts.
    if (TTF_Init() != 0) EngineLog::Warn(std::string("Fonts not started: ") + TTF_GetError());
    IMG_Init(IMG_INIT_PNG);
    impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                    SDL_WINDOW_RESIZABLE);
    if (!impl->window) {
        EngineLog::Warn(std::string("Window not opened: ") + SDL_GetError());
        return nullptr;
    }
    impl->renderer = SDL_CreateRenderer(impl->window, -1, 0);
    if (!impl->renderer) {
        EngineLog::Warn(std::string("Renderer not created: ") + SDL_GetError());
        return nullptr;
    }
    // SDL starts with blending off for fills and lines, so a half-transparent FillRect would
    // otherwise replace what lies under it.
    SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_BLEND);
    impl->fontPath = FontLocator::KoreanFont();
    if (impl->fontPath.empty()) EngineLog::Warn("The Korean font was not found; texts are not drawn");
    impl->UpdateScreenSize();
    // SDL can switch text input on by itself when video starts; turned off here, typed text
    // arrives only between StartTextInput and StopTextInput.
    SDL_StopTextInput();
    // The constructor is private, so std::make_unique cannot call it.
    return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(impl)));
}

SdlBackend::SdlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlBackend::~SdlBackend() = default;

// Empties the whole queue, even after a quit event. The result is not remembered: only the call
// that meets SDL_QUIT returns false, so the caller must act on it at once.
bool SdlBackend::PollEvents() {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
#ifdef ZARVO_HAVE_IMGUI
        // ImGui sees the event first but does not consume it; Input is fed the same event below.
        if (impl_->imgui) ImGui_ImplSDL2_ProcessEvent(&e);
#endif
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                // SIZE_CHANGED also comes when the program itself changes the size, not just when
                // the user drags the border.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) impl_->UpdateScreenSize();
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Auto-repeat is dropped, so a held key is fed as one press and one release.
                if (!e.key.repeat) Input::FeedKey(MapKey(e.key.keysym.sym), e.type == SDL_KEYDOWN);
                break;
            case SDL_MOUSEMOTION:
                Input::FeedMouseMove({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // Left is 0 and right is 1; every other button, side buttons included, becomes 2.
                const int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
                // The position goes first, so the button change is seen where the click happened
                // even if no motion event came before it.
                Input::FeedMouseMove({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                Input::FeedMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_MOUSEWHEEL:
                Input::FeedScroll({static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                         : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                                  : TouchPhase::Moved;
                // SDL reports fingers as fractions of the window: x 0.5 on a 1280-pixel-wide
                // screen becomes 640, the same units as the mouse.
                Input::FeedTouch(static_cast<int>(e.tfinger.fingerId), phase,
                                 {e.tfinger.x * Screen::Width(), e.tfinger.y * Screen::Height()});
                break;
            }
            case SDL_TEXTINPUT:
                Input::FeedText(e.text.text);
                break;
            case SDL_TEXTEDITING:
                // Text still being composed in the input method, as opposed to the finished text
                // of SDL_TEXTINPUT.
                Input::FeedComposition(e.edit.text);
                break;
            default:
                break;
        }
    }
    return open;
}

void SdlBackend::BeginFrame(Color clear) {
    // Counted before any drawing, so texts used in this frame are stamped with its number.
    ++impl_->frame;
    // The clip is renderer state that outlives a frame; one left set would cut off this frame's
    // drawing.
    SDL_RenderSetClipRect(impl_->renderer, nullptr);
    SDL_SetRenderDrawColor(impl_->renderer, Color::Byte(clear.r), Color::Byte(clear.g), Color::Byte(clear.b), 255);
    SDL_RenderClear(impl_->renderer);
}

void SdlBackend::DrawSprite(const Sprite& sprite, const RectF& dst, Color tint, bool flipX, bool flipY,
                            float angleDegrees) {
    SDL_Texture* t = impl_->Texture(sprite.imageFile);
    if (!t) return;
    // Tint and alpha are state of the cached texture, which sprites of the same image share, so
    // both are set before every copy, white included.
    SDL_SetTextureColorMod(t, Color::Byte(tint.r), Color::Byte(tint.g), Color::Byte(tint.b));
    SDL_SetTextureAlphaMod(t, Color::Byte(tint.a));
    const SDL_Rect src{sprite.x, sprite.y, sprite.w, sprite.h};
    const SDL_FRect to{dst.x, dst.y, dst.w, dst.h};
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    // SDL turns clockwise for positive angles; the minus makes positive angles turn
    // counter-clockwise. The null centre means the middle of dst, and both flips may be combined.
    SDL_RenderCopyExF(impl_->renderer, t, &src, &to, -angleDegrees, nullptr, static_cast<SDL_RendererFlip>(flip));
}

void SdlBackend::DrawGeometry(const Sprite* sprite, const std::vector<UIVertex>& triangles) {
    // Rounds down to whole triangles: 7 vertices give 6.
    const std::size_t count = triangles.size() / 3 * 3;
    if (count == 0 || count > static_cast<std::size_t>(std::numeric_limits<int>::max())) return;
    SDL_Texture* t = sprite ? impl_->Texture(sprite->imageFile) : nullptr;
    // A sprite whose image failed is skipped; going on without a texture would paint plain
    // coloured triangles instead.
    if (sprite && !t) return;
    int tw = 1, th = 1;
    if (t) {
        SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
        // Clears the tint a DrawSprite may have left on the shared texture, since the colour comes
        // from the vertices here.
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
    }
    std::vector<SDL_Vertex> v(count);
    for (std::size_t i = 0; i < count; ++i) {
        const UIVertex& in = triangles[i];
        v[i].position = {in.position.x, in.position.y};
        v[i].color = {Color::Byte(in.color.r), Color::Byte(in.color.g), Color::Byte(in.color.b),
                      Color::Byte(in.color.a)};
        // Maps the sprite's own 0..1 range into the whole image: a sprite at x 64, 32 wide, in a
        // 256-pixel image has uv.x 0.5 at (64 + 16) / 256 = 0.3125.
        if (sprite)
            v[i].tex_coord = {(sprite->x + in.uv.x * sprite->w) / static_cast<float>(tw),
                              (sprite->y + in.uv.y * sprite->h) / static_cast<float>(th)};
    }
    // Without a texture SDL takes the blend mode from the renderer, not from a texture.
    SDL_SetRenderDrawBlendMode(impl_->renderer, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(impl_->renderer, t, v.data(), static_cast<int>(count), nullptr, 0);
}

void SdlBackend::FillRect(const RectF& rect, Color c) {
    SDL_SetRenderDrawColor(impl_->renderer, Color::Byte(c.r), Color::Byte(c.g), Color::Byte(c.b), Color::Byte(c.a));
    const SDL_FRect r{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderFillRectF(impl_->renderer, &r);
}

void SdlBackend::DrawLine(Vector2 a, Vector2 b, Color c) {
    SDL_SetRenderDrawColor(impl_->renderer, Color::Byte(c.r), Color::Byte(c.g), Color::Byte(c.b), Color::Byte(c.a));
    SDL_RenderDrawLineF(impl_->renderer, a.x, a.y, b.x, b.y);
}

void SdlBackend::DrawText(std::string_view utf8, Vector2 topLeft, const TextStyle& style) {
    if (utf8.empty()) return;
    const TextTexture* t = impl_->Text(utf8, style);
    if (!t) return;
    // Whole pixels and the texture's own size keep the glyphs from being resampled and blurred: x
    // 10.6 is drawn at 11.
    const SDL_FRect to{std::round(topLeft.x), std::round(topLeft.y), static_cast<float>(t->w),
                       static_cast<float>(t->h)};
    SDL_RenderCopyF(impl_->renderer, t->texture, nullptr, &to);
}

// Measures by rendering, so the size includes wrapping and outline, and a DrawText with the same
// text and style reuses the texture. Empty text has no width but keeps the height of the style's
// size; a text that cannot be rendered measures 0 by 0.
Vector2 SdlBackend::MeasureText(std::string_view utf8, const TextStyle& style) {
    if (utf8.empty()) return {0, static_cast<float>(style.size)};
    const TextTexture* t = impl_->Text(utf8, style);
    return t ? Vector2{static_cast<float>(t->w), static_cast<float>(t->h)} : Vector2{};
}

void SdlBackend::SetClip(const RectF* clip) {
    if (!clip) {
        SDL_RenderSetClipRect(impl_->renderer, nullptr);
        return;
    }
    // The casts cut off fractions, so x 10.7 clips from 10, and a negative size becomes 0.
    const SDL_Rect r{static_cast<int>(clip->x), static_cast<int>(clip->y), std::max(0, static_cast<int>(clip->w)),
                     std::max(0, static_cast<int>(clip->h))};
    SDL_RenderSetClipRect(impl_->renderer, &r);
}

void SdlBackend::DrawOverlays() {
#ifdef ZARVO_HAVE_IMGUI
    // Leaves before ImGui is started or a frame begun while there is nothing to show.
    if (DevOverlay::Empty()) return;
    if (!impl_->imgui) impl_->StartImGui();
    // Both back ends go before ImGui::NewFrame, which reads the display size, time and input they
    // set.
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    DevOverlay::DrawAll();
    ImGui::Render();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
#endif
}

bool SdlBackend::ReadPixels(Screenshot& out) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    out.width = w;
    out.height = h;
    // Four bytes per pixel with no padding between rows, matching the w * 4 pitch below. The size
    // and a zeroed buffer are set even if the read then fails.
    out.rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
    // ABGR8888 names a packed 32-bit value; on a little-endian machine its bytes lie in memory as
    // R, G, B, A, the order Screenshot wants.
    return SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, out.rgba.data(), w * 4) == 0;
}

void SdlBackend::Present() {
    SDL_RenderPresent(impl_->renderer);
    // Runs after the frame is shown, when no pointer returned by Text is still in use here.
    if (impl_->frame % 60 == 0) impl_->DropOldTexts();
}

void SdlBackend::StartTextInput(const RectF& area) {
    SDL_Rect r{static_cast<int>(area.x), static_cast<int>(area.y), static_cast<int>(area.w), static_cast<int>(area.h)};
    // Tells the input method where the text field is, so that its candidate list can appear beside
    // it.
    SDL_SetTextInputRect(&r);
    SDL_StartTextInput();
}

void SdlBackend::StopTextInput() { SDL_StopTextInput(); }

void SdlBackend::SetDisplayMode(int width, int height, bool fullScreen) {
    SDL_SetWindowSize(impl_->window, width, height);
    // Desktop full screen keeps the desktop's resolution instead of width and height, so Screen is
    // read back from the renderer afterwards rather than set from the arguments.
    if (SDL_SetWindowFullscreen(impl_->window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        EngineLog::Warn(std::string("Full screen refused: ") + SDL_GetError());
    impl_->UpdateScreenSize();
}

}  // namespace engine
