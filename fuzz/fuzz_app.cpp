/*
 * Builds the sample picture on the first call; each call returns a copy.
 */
#include "fuzz_app.h"

#include "test_images.h"

namespace rehearse::fuzz {

Bytes tinyPng() {
  static const Bytes png = test::samplePng();
  return png;
}

}  // namespace rehearse::fuzz
