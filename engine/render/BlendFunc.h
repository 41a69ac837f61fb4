#pragma once
// How a drawn pixel is combined with what is already on screen:
// result = source × src factor + destination × dst factor.

#include <cstdint>

namespace engine {

enum class BlendFactor : std::uint8_t {
    Zero,
    One,
    SrcColor,
    OneMinusSrcColor,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstColor,
    OneMinusDstColor,
    DstAlpha,
    OneMinusDstAlpha,
};

struct BlendFunc {
    BlendFactor src = BlendFactor::SrcAlpha;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;

    constexpr bool operator==(const BlendFunc&) const = default;

    /// Straight alpha: source × alpha + destination × (1 − alpha). The default of every node.
    static constexpr BlendFunc normal() { return {BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha}; }
    /// Premultiplied alpha: source + destination × (1 − alpha).
    static constexpr BlendFunc premultiplied() { return {BlendFactor::One, BlendFactor::OneMinusSrcAlpha}; }
    /// Additive: source + destination.
    static constexpr BlendFunc additive() { return {BlendFactor::One, BlendFactor::One}; }
    /// No blending: the source replaces the destination.
    static constexpr BlendFunc opaque() { return {BlendFactor::One, BlendFactor::Zero}; }

    /// The factor named by an OpenGL constant (0, 1, 0x300..0x307), as particle and sheet files
    /// store them; `fallback` for any other number.
    static constexpr BlendFactor factorFromGL(int value, BlendFactor fallback) {
        switch (value) {
            case 0: return BlendFactor::Zero;
            case 1: return BlendFactor::One;
            case 0x300: return BlendFactor::SrcColor;
            case 0x301: return BlendFactor::OneMinusSrcColor;
            case 0x302: return BlendFactor::SrcAlpha;
            case 0x303: return BlendFactor::OneMinusSrcAlpha;
            case 0x304: return BlendFactor::DstAlpha;
            case 0x305: return BlendFactor::OneMinusDstAlpha;
            case 0x306: return BlendFactor::DstColor;
            case 0x307: return BlendFactor::OneMinusDstColor;
            default: return fallback;
        }
    }
    /// The OpenGL constant of a factor (the inverse of factorFromGL).
    static constexpr int factorToGL(BlendFactor f) {
        switch (f) {
            case BlendFactor::Zero: return 0;
            case BlendFactor::One: return 1;
            case BlendFactor::SrcColor: return 0x300;
            case BlendFactor::OneMinusSrcColor: return 0x301;
            case BlendFactor::SrcAlpha: return 0x302;
            case BlendFactor::OneMinusSrcAlpha: return 0x303;
            case BlendFactor::DstAlpha: return 0x304;
            case BlendFactor::OneMinusDstAlpha: return 0x305;
            case BlendFactor::DstColor: return 0x306;
            case BlendFactor::OneMinusDstColor: return 0x307;
        }
        return 1;
    }
};

}  // namespace engine
