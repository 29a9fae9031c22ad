// Renders the 256 glyphs of code page 852 from every bitmap strike of a font file into a C++ source
// of TGlyphStrike tables, so the reader carries its screen font inside the binary.
//
//   glyphgen <font file> <output file>
//
// Any glyph missing from the font, or ink falling outside its cell, stops the build.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/CodePage852.h"

namespace {

struct Strike {
    int Height = 0;
    int Advance = 0;
    int BytesPerRow = 0;
    std::vector<std::uint8_t> Bits;  // the TGlyphStrike layout

    void SetPixel(int ch, int x, int y) { Bits[(ch * Height + y) * BytesPerRow + x / 8] |= 0x80 >> (x % 8); }
};

class FontFile {
public:
    explicit FontFile(const std::string& path) {
        if (FT_Init_FreeType(&library_)) throw std::runtime_error("cannot start FreeType");
        if (FT_New_Face(library_, path.c_str(), 0, &face_)) {
            FT_Done_FreeType(library_);
            throw std::runtime_error("cannot open " + path);
        }
    }
    ~FontFile() {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;

    FT_Face Face() const { return face_; }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

std::string CodePointName(char32_t cp) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
    return name;
}

std::string GlyphName(int ch, int height) {
    return CodePointName(kCodePage852[ch]) + " (byte " + std::to_string(ch) + ", strike " +
           std::to_string(height) + ")";
}

// Loads the glyph of byte ch as a one-bit bitmap in the selected strike.
FT_GlyphSlot LoadGlyph(FT_Face face, int ch, int height) {
    FT_UInt index = FT_Get_Char_Index(face, kCodePage852[ch]);
    if (index == 0) throw std::runtime_error(GlyphName(ch, height) + " is missing from the font");
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_MONOCHROME))
        throw std::runtime_error("cannot render " + GlyphName(ch, height));
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO || bitmap.pitch < 0)
        throw std::runtime_error(GlyphName(ch, height) + " did not render as a top-down one-bit bitmap");
    return face->glyph;
}

// Calls ink(x, y) for every set pixel of a one-bit bitmap.
template <typename Ink>
void ForEachInk(const FT_Bitmap& bitmap, Ink ink) {
    for (int y = 0; y < static_cast<int>(bitmap.rows); ++y)
        for (int x = 0; x < static_cast<int>(bitmap.width); ++x)
            if ((bitmap.buffer[y * bitmap.pitch + x / 8] >> (7 - x % 8)) & 1) ink(x, y);
}

// Copies the glyph into its cell: the bitmap's origin sits bitmap_left to the right of the cell's left
// edge and bitmap_top above the baseline, which lies `ascender` rows below the top of every cell.
// A glyph of another advance or with ink outside the cell cannot be a screen cell.
void PlaceGlyph(FT_GlyphSlot slot, int ch, int ascender, Strike& strike) {
    if (slot->advance.x / 64 != strike.Advance)
        throw std::runtime_error(GlyphName(ch, strike.Height) + " has advance " +
                                 std::to_string(slot->advance.x / 64) + ", not " +
                                 std::to_string(strike.Advance));
    const int left = slot->bitmap_left, top = ascender - slot->bitmap_top;
    ForEachInk(slot->bitmap, [&](int x, int y) {
        const int cellX = left + x, cellY = top + y;
        if (cellX < 0 || cellX >= strike.Advance || cellY < 0 || cellY >= strike.Height)
            throw std::runtime_error(GlyphName(ch, strike.Height) + " has ink outside its cell");
        strike.SetPixel(ch, cellX, cellY);
    });
}

Strike RenderStrike(FT_Face face, int sizeIndex) {
    if (FT_Select_Size(face, sizeIndex))
        throw std::runtime_error("cannot select strike " + std::to_string(sizeIndex));
    Strike strike;
    strike.Height = face->available_sizes[sizeIndex].height;
    // The advance the strike reports is unreliable for Terminus; the glyphs' own advance is the cell width.
    strike.Advance = static_cast<int>(LoadGlyph(face, '0', strike.Height)->advance.x / 64);
    strike.BytesPerRow = (strike.Advance + 7) / 8;
    strike.Bits.assign(256 * strike.Height * strike.BytesPerRow, 0);
    int ascender = static_cast<int>((face->size->metrics.ascender + 32) / 64);
    for (int ch = 0; ch < 256; ++ch) PlaceGlyph(LoadGlyph(face, ch, strike.Height), ch, ascender, strike);
    return strike;
}

std::vector<Strike> RenderStrikes(FT_Face face) {
    if (face->num_fixed_sizes == 0) throw std::runtime_error("the font has no bitmap strikes");
    std::vector<Strike> strikes;
    for (int i = 0; i < face->num_fixed_sizes; ++i) strikes.push_back(RenderStrike(face, i));
    std::sort(strikes.begin(), strikes.end(),
              [](const Strike& a, const Strike& b) { return a.Height < b.Height; });
    return strikes;
}

std::string ArrayName(const Strike& strike) {
    return "kGlyphs" + std::to_string(strike.Height) + "x" + std::to_string(strike.Advance);
}

void WriteBits(std::ostream& out, const Strike& strike) {
    out << "constexpr std::uint8_t " << ArrayName(strike) << "[] = {\n";
    const int glyphBytes = strike.Height * strike.BytesPerRow;
    for (int ch = 0; ch < 256; ++ch) {
        out << "    ";
        for (int i = 0; i < glyphBytes; ++i) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X,", strike.Bits[ch * glyphBytes + i]);
            out << byte;
        }
        out << "  // " << ch << " " << CodePointName(kCodePage852[ch]) << "\n";
    }
    out << "};\n\n";
}

// Strikes come out smallest first, the order the face choice relies on.
void WriteSource(std::ostream& out, const std::vector<Strike>& strikes, const std::string& fontName) {
    out << "// Generated by glyphgen from " << fontName << "; do not edit.\n"
        << "#include <cstdint>\n\n#include \"vcl/TerminalFont.h\"\n\nnamespace {\n\n";
    for (const Strike& strike : strikes) WriteBits(out, strike);
    out << "constexpr TGlyphStrike kTerminalStrikes[] = {\n";
    for (const Strike& strike : strikes)
        out << "    {" << strike.Height << ", " << strike.Advance << ", " << strike.BytesPerRow << ", "
            << ArrayName(strike) << "},\n";
    out << "};\n\n}  // namespace\n";
}

// Writes beside the target and renames, so an interrupted run never leaves a half-written source.
void WriteFile(const std::filesystem::path& path, const std::vector<Strike>& strikes,
               const std::string& fontName) {
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::path partial = path;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary);
        WriteSource(out, strikes, fontName);
        if (!out.flush()) throw std::runtime_error("cannot write " + partial.string());
    }
    std::filesystem::rename(partial, path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: glyphgen <font file> <output file>\n";
        return 2;
    }
    try {
        FontFile font(argv[1]);
        std::vector<Strike> strikes = RenderStrikes(font.Face());
        WriteFile(argv[2], strikes, std::filesystem::path(argv[1]).filename().string());
    } catch (const std::exception& e) {
        std::cerr << "glyphgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
