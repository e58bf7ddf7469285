#pragma once
// Pictures that files bring along (a style's bitmaps, pictures in the loop info) are shown
// in windows. A side longer than kMaxPictureSide or more than kMaxPicturePixels pixels
// (16 MiB once decoded) means a broken or hostile file: decoding it could take gigabytes.
#include <cstdint>

constexpr int kMaxPictureSide = 4096;
constexpr int64_t kMaxPicturePixels = int64_t{1} << 22;

constexpr bool PictureSizeIsSane(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}
