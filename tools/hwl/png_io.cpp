/*
 * Reads or writes a whole PNG in one call, as packed 8-bit grey or RGB rows, and hands libpng's
 * message back as the error text.
 */
#include "png_io.h"

#include <png.h>

#include <cstring>

namespace glozmu {

bool ReadPng(const std::string& path, PngPicture& picture, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = image.message;
    return false;
  }
  picture.colour = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
  // Set between the two read calls: libpng converts to the format that stands here, so palette and
  // 16-bit pictures also arrive as 8-bit grey or RGB.
  image.format = picture.colour ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
  // PNG limits a side to 2^31 - 1, so it fits an int32_t.
  picture.width = int32_t(image.width);
  picture.height = int32_t(image.height);
  picture.pixels.resize(PNG_IMAGE_SIZE(image));
  // The background that transparent pixels are blended onto, needed because the chosen formats
  // have no alpha.
  const png_color black = {0, 0, 0};
  if (!png_image_finish_read(&image, &black, picture.pixels.data(), 0, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

bool WritePng(const std::string& path, const PngPicture& picture, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(picture.width);
  image.height = png_uint_32(picture.height);
  image.format = picture.colour ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
  if (!png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr)) {
    error = image.message;
    return false;
  }
  return true;
}

}  // namespace glozmu
