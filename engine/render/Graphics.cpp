/*
 * Holds the drawing state in one function-local static and runs each frame from it. Install or
 * InstallWith sets the back end and registers the event step, and the draw hook only for a window;
 * then DrawFrame calls Render, serves at most one queued capture and presents. Render draws the
 * world first, then the overlay passes, then the developer overlays, all into the same back end.
 * Debug lines wait in the state until a frame with a camera draws and expires them.
 */
#include "engine/render/Graphics.hpp"

#include <algorithm>

#include "engine/app/Application.hpp"
#include "engine/base/EngineLog.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/NullBackend.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Screen.hpp"
#include "engine/render/SdlBackend.hpp"
#include "engine/time/Time.hpp"

namespace engine {
namespace {

struct Pass {
    int order;
    int token;
    std::function<void(RenderBackend&)> draw;
};

struct DebugLine {
    Vector3 from, to;
    Color color;
    double until;
    bool drawn = false;
};

struct State {
    std::unique_ptr<RenderBackend> backend = std::make_unique<NullBackend>();
    std::vector<std::string> layers{"Background", "Default", "Foreground"};
    std::vector<Pass> passes;
    std::vector<DebugLine> lines;
    int nextToken = 0;
    bool window = false;
    std::vector<std::function<void(const Screenshot&)>> captures;
};

State& S() {
    static State s;
    return s;
}

void DrawWorld(RenderBackend& backend) {
    Camera* camera = Camera::Main();
    backend.BeginFrame(camera ? camera->backgroundColor : Color::Black());
    // The frame has already been begun in black here, so the overlay passes still have one to draw
    // on.
    if (!camera) return;
    const DrawContext context{backend,
                              *camera,
                              camera->PixelsPerUnit(),
                              {Screen::Width() * 0.5f, Screen::Height() * 0.5f},
                              camera->Owner().Position()};
    const std::vector<Renderer*> visible = Renderer::Visible();
    MeshRenderer::DrawAll(visible, context);
    for (Renderer* r : visible) r->Draw(context);
    auto& lines = S().lines;
    const double now = Time::GameTime();
    for (auto& l : lines) {
        backend.DrawLine(context.ToScreen(l.from), context.ToScreen(l.to), l.color);
        l.drawn = true;
    }
    // Expiry follows drawing, so a line shows at least once: one added at time 10 for 0.5 s has
    // until 10.5 and leaves after the first frame at or past 10.5.
    lines.erase(std::remove_if(lines.begin(), lines.end(), [now](const DebugLine& l) { return l.until <= now; }),
                lines.end());
}

}  // namespace

void Graphics::Install() {
    std::unique_ptr<RenderBackend> window;
    if (!Application::IsHeadless()) {
        window = SdlBackend::Open("zarvo", 1280, 720);
        if (!window) EngineLog::Warn("No window could be opened; running without graphics");
    }
    // A null window, whether from headless mode or a failed open, makes InstallWith fall back to
    // the null back end.
    InstallWith(std::move(window));
}

void Graphics::InstallWith(std::unique_ptr<RenderBackend> backend) {
    auto& s = S();
    // Must be read before the move below empties backend.
    s.window = backend != nullptr;
    s.backend = backend ? std::move(backend) : std::make_unique<NullBackend>();
    Application::AddEarlyStep([] {
        Input::BeginFrame();
        if (!Backend().PollEvents()) Application::RequestQuit();
    });
    if (s.window) Application::SetDrawHook(&Graphics::DrawFrame);
}

void Graphics::SetBackend(std::unique_ptr<RenderBackend> backend) {
    S().window = false;
    S().backend = backend ? std::move(backend) : std::make_unique<NullBackend>();
}

RenderBackend& Graphics::Backend() { return *S().backend; }
bool Graphics::HasWindow() { return S().window; }

void Graphics::SetSortingLayers(std::vector<std::string> names) { S().layers = std::move(names); }

int Graphics::SortingLayerIndex(std::string_view name) {
    const auto& layers = S().layers;
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == name) return static_cast<int>(i);
    // With the default layers "Foreground" gives 2 and an unknown name gives 1, the place of
    // "Default"; a list without "Default" gives 0.
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == "Default") return static_cast<int>(i);
    return 0;
}

int Graphics::AddOverlayPass(int order, std::function<void(RenderBackend&)> pass) {
    auto& s = S();
    const int token = ++s.nextToken;
    s.passes.push_back({order, token, std::move(pass)});
    // The stable sort keeps passes of equal order in the order they were added.
    std::stable_sort(s.passes.begin(), s.passes.end(), [](const Pass& a, const Pass& b) { return a.order < b.order; });
    return token;
}

void Graphics::RemoveOverlayPass(int token) {
    auto& p = S().passes;
    p.erase(std::remove_if(p.begin(), p.end(), [token](const Pass& x) { return x.token == token; }), p.end());
}

void Graphics::Render() {
    RenderBackend& backend = Backend();
    DrawWorld(backend);
    const auto passes = S().passes;  // a pass may add or remove passes
    for (const auto& p : passes) {
        // Each pass starts without a clip, whatever the one before it left set.
        backend.SetClip(nullptr);
        p.draw(backend);
    }
    backend.SetClip(nullptr);
    backend.DrawOverlays();
}

void Graphics::DrawFrame() {
    Render();
    auto& captures = S().captures;
    if (!captures.empty()) {
        // Taken out of the queue before it is called, so that the callback may queue another
        // capture, which then waits for the next frame.
        auto done = std::move(captures.front());
        captures.erase(captures.begin());
        Screenshot shot;
        if (!Backend().ReadPixels(shot)) shot = {};
        done(shot);
    }
    Backend().Present();
}

void Graphics::CaptureNextFrame(std::function<void(const Screenshot&)> done) {
    if (done) S().captures.push_back(std::move(done));
}

bool Graphics::Capture(Screenshot& out) {
    Render();
    // Read before Present, since a back buffer's content can't be relied on once it has been
    // presented.
    const bool ok = Backend().ReadPixels(out);
    Backend().Present();
    return ok;
}

void Graphics::Reset() {
    auto& s = S();
    s.backend = std::make_unique<NullBackend>();
    s.window = false;
    s.layers = {"Background", "Default", "Foreground"};
    // nextToken keeps counting, so a token from before the reset can't match a pass added later.
    s.passes.clear();
    s.lines.clear();
    s.captures.clear();
    Screen::SetSize(1280, 720);
}

void DebugDraw::Line(Vector3 from, Vector3 to, Color color, float seconds) {
    // A negative duration counts as 0, which gives a line that leaves after its first drawing.
    S().lines.push_back({from, to, color, Time::GameTime() + std::max(0.0f, seconds)});
}
std::size_t DebugDraw::Pending() { return S().lines.size(); }
void DebugDraw::Clear() { S().lines.clear(); }

}  // namespace engine
