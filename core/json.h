#pragma once
// Lenient read access to JSON replies. Nothing here throws: a text that is not JSON parses to
// an empty tree, and a missing key, an index out of range or a value of another type yields
// "nothing" (empty text, 0, an empty count), so a flow reading a reply that lacks a key carries
// on with empty values instead of crashing.
//
// A Json is a cheap, copyable view: it shares the parsed tree, so a child taken from a document
// stays valid after the document itself is gone.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace rehearse {

class Json {
 public:
  Json() = default;  // nothing

  // Comments are allowed; anything else that is not JSON gives an empty tree, and so does a
  // document nested deeper than limits::jsonDepth.
  static Json parse(std::string_view text);

  // Nothing unless this is an object with that key.
  Json operator[](std::string_view key) const;
  // Nothing unless this is an array with that many elements (0-based).
  Json operator[](std::size_t index) const;
  Json operator[](int index) const;

  // Elements of an array or members of an object; 0 for anything else.
  std::size_t count() const;

  // The value of a JSON string; empty for any other type.
  std::string string() const;
  // The value of a JSON number: a fraction is cut toward zero; 0 when the value does not fit
  // in 32 bits or is not a number at all.
  std::int32_t integer() const;
  double number() const;
  // The value of a JSON true or false; false for any other type.
  bool boolean() const;

  bool exists() const { return node_ != nullptr; }
  // A JSON number, as opposed to a text or anything else that number() reads as 0.
  bool isNumber() const;

  // The tree written back as compact JSON, for the debug log; empty for nothing.
  std::string text() const;

 private:
  Json(std::shared_ptr<const nlohmann::json> root, const nlohmann::json* node)
      : root_(std::move(root)), node_(node) {}

  std::shared_ptr<const nlohmann::json> root_;
  const nlohmann::json* node_ = nullptr;
};

}  // namespace rehearse
