/*
 * Writes a few asset files into the harness's data folder, makes that folder the only resource
 * root, and checks lookup by name and image decoding against the bytes written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <stb_image_write.h>

#include "engine/Texture.h"
#include "tests/support/AppHarness.h"

using namespace engine;

TEST(Resources, LoadsByNameWithOrWithoutExtensionAndDecodesImages) {
    testing_support::AppHarness app;
    const auto root = app.dataFolder() / "assets";
    std::filesystem::create_directories(root / "style");
    std::ofstream(root / "style" / "default1 4-4 +y.bytes", std::ios::binary) << "MThd";
    // A 2 x 1 PNG: red then half-transparent blue.
    const unsigned char pixels[] = {255, 0, 0, 255, 0, 0, 255, 128};
    // The last argument is the row stride, 2 pixels of 4 bytes; the call returns 0 on failure.
    ASSERT_NE(stbi_write_png((root / "dot.png").c_str(), 2, 1, 4, pixels, 8), 0);
    Resources::ClearRoots();
    Resources::AddRoot(root.string());

    const auto style = Resources::Load("style/default1 4-4 +y");
    ASSERT_TRUE(style.has_value());
    EXPECT_EQ(std::string(style->begin(), style->end()), "MThd");
    // Only a whole file name matches, not its beginning.
    EXPECT_FALSE(Resources::Load("style/default1").has_value());
    EXPECT_FALSE(Resources::Load("../outside").has_value());

    const auto sprite = Resources::LoadSprite("dot");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture->width, 2);
    EXPECT_EQ(sprite->texture->height, 1);
    // Compared byte for byte: blue stays 255 at alpha 128, so colour is not multiplied by alpha.
    EXPECT_EQ(std::vector<unsigned char>(sprite->texture->rgba.begin(), sprite->texture->rgba.end()),
              std::vector<unsigned char>(std::begin(pixels), std::end(pixels)));

    const std::vector<std::uint8_t> garbage = {1, 2, 3, 4, 5};
    // Undecodable data gives null, not an exception.
    EXPECT_EQ(Texture::Decode(garbage), nullptr);
}
