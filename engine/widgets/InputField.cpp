/*
 * Edits the inherited label text while the field is selected. OnSelect starts the platform's text
 * input, Update applies the frame's typing and keys, and Return or disabling the field gives up
 * the selection through EventSystem, which leads to OnDeselect. Text is handled as UTF-8: bytes of
 * the form 10xxxxxx continue a code point, so counting, limiting and deleting work on whole code
 * points.
 */
#include "engine/widgets/InputField.hpp"

#include "engine/input/Input.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/widgets/EventSystem.hpp"
#include "engine/widgets/RectTransform.hpp"

namespace engine {
namespace {

std::size_t CodePoints(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Drops bytes from the end up to and including a lead byte: for C3 A9 it removes A9, goes on,
// removes C3 and stops.
void PopCodePoint(std::string& s) {
    while (!s.empty()) {
        const unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}

}  // namespace

InputField::InputField() {
    raycastTarget = true;
    alignment = Align::Left;
    wrap = false;
}

std::string InputField::Limited(const std::string& value) const {
    if (characterLimit <= 0) return value;
    std::string out;
    std::size_t n = 0;
    for (std::size_t i = 0; i < value.size();) {
        // Extended over the continuation bytes, so the limit cannot split a code point: limit 2 on
        // "aéb" keeps "aé", three bytes.
        std::size_t len = 1;
        while (i + len < value.size() && (static_cast<unsigned char>(value[i + len]) & 0xC0) == 0x80) ++len;
        if (n++ >= static_cast<std::size_t>(characterLimit)) break;
        out.append(value, i, len);
        i += len;
    }
    return out;
}

void InputField::SetTextWithoutNotify(const std::string& value) { text = Limited(value); }

void InputField::SetText(const std::string& value) {
    const std::string before = text;
    SetTextWithoutNotify(value);
    // Compared after limiting, so typing into a full field raises nothing.
    if (text != before) onValueChanged.Invoke(text);
}

void InputField::OnSelect() {
    focused_ = true;
    if (auto* rect = GetComponent<RectTransform>()) Graphics::Backend().StartTextInput(rect->ScreenRect());
}

void InputField::OnDeselect() {
    if (!focused_) return;
    // Cleared before the event, so a listener sees the field unfocused and a repeated call returns
    // early.
    focused_ = false;
    Graphics::Backend().StopTextInput();
    onEndEdit.Invoke(text);
}

void InputField::OnDisable() {
    if (EventSystem::Selected() == this) EventSystem::SetSelected(nullptr);
}

void InputField::Update() {
    if (!focused_) return;
    std::string value = text;
    if (!Input::InputString().empty()) value += Input::InputString();
    if (Input::GetKeyDown(Key::Backspace)) PopCodePoint(value);
    if (value != text) SetText(value);
    // Comes after the text is applied, so onEndEdit includes what was typed in this frame.
    if (Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::KeypadEnter)) EventSystem::SetSelected(nullptr);
}

void InputField::DrawWidget(const WidgetDraw& d) {
    std::string shown = password ? std::string(CodePoints(text), '*') : text;
    // Text being composed counts as content, so it hides the placeholder before anything is
    // committed.
    const bool empty = shown.empty() && (!focused_ || Input::CompositionString().empty());
    if (focused_) shown += Input::CompositionString();
    TextStyle style = Style(d.scale, d.alpha, d.rect.w);
    style.wrapWidth = 0;
    const float pad = 4 * d.scale;
    if (empty) {
        style.color = style.color.WithAlpha(style.color.a * 0.5f);
        if (!placeholder.empty()) {
            const Vector2 size = d.backend.MeasureText(placeholder, style);
            d.backend.DrawText(placeholder, {d.rect.x + pad, d.rect.y + (d.rect.h - size.y) / 2}, style);
        }
    }
    float caretX = d.rect.x + pad;
    if (!empty) {
        const Vector2 size = d.backend.MeasureText(shown, style);
        d.backend.DrawText(shown, {d.rect.x + pad, d.rect.y + (d.rect.h - size.y) / 2}, style);
        // The measured text includes the composition, which puts the caret after it.
        caretX += size.x;
    }
    if (focused_)
        d.backend.DrawLine({caretX, d.rect.y + d.rect.h * 0.2f}, {caretX, d.rect.y + d.rect.h * 0.8f}, style.color);
}

}  // namespace engine
