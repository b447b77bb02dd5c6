/*
 * Parses JSON text into a shared tree and reads it through views, each holding a share of the
 * whole tree and a pointer to one node. A lookup returns another view of that tree or an empty
 * one, which answers further lookups the same way, so chained keys need no checks between.
 */
#include "core/json.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/limits.h"

namespace rehearse {

Json Json::parse(std::string_view text) {
  // The parser itself keeps its own stack; it only tells how deep each value starts, and a
  // container past the limit is dropped at once, so nothing of it is built.
  bool tooDeep = false;
  auto depthLimit = [&tooDeep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    bool opens = event == nlohmann::json::parse_event_t::object_start ||
                 event == nlohmann::json::parse_event_t::array_start;
    // The root starts at depth 0, so with a limit of 3 the depths 0, 1 and 2 pass and a container
    // at depth 3 sets the flag.
    if (opens && depth >= limits::jsonDepth) tooDeep = true;
    return !tooDeep;
  };
  auto tree = std::make_shared<nlohmann::json>(nlohmann::json::parse(
      text.begin(), text.end(), depthLimit, /*allow_exceptions=*/false, /*ignore_comments=*/true));
  // Dropping a deep container can leave a valid tree around it, so the flag counts besides the
  // discarded state of a syntax error.
  if (tooDeep || tree->is_discarded()) return {};
  const nlohmann::json* root = tree.get();
  return Json(std::move(tree), root);
}

Json Json::operator[](std::string_view key) const {
  if (!node_ || !node_->is_object()) return {};
  auto it = node_->find(key);
  if (it == node_->end()) return {};
  return Json(root_, &*it);
}

Json Json::operator[](std::size_t index) const {
  if (!node_ || !node_->is_array() || index >= node_->size()) return {};
  return Json(root_, &(*node_)[index]);
}

Json Json::operator[](int index) const {
  if (index < 0) return {};
  return (*this)[static_cast<std::size_t>(index)];
}

std::size_t Json::count() const {
  if (!node_ || !(node_->is_array() || node_->is_object())) return 0;
  return node_->size();
}

std::string Json::string() const {
  if (!node_ || !node_->is_string()) return {};
  return node_->get<std::string>();
}

std::int32_t Json::integer() const {
  constexpr auto low = std::numeric_limits<std::int32_t>::min();
  constexpr auto high = std::numeric_limits<std::int32_t>::max();
  if (!node_ || !node_->is_number()) return 0;
  // Tested first because is_number_integer also holds for unsigned values: 18446744073709551615
  // read as int64_t would become -1 and pass the range check.
  if (node_->is_number_unsigned()) {
    auto value = node_->get<std::uint64_t>();
    return value <= std::uint64_t(high) ? static_cast<std::int32_t>(value) : 0;
  }
  if (node_->is_number_integer()) {
    auto value = node_->get<std::int64_t>();
    return value >= low && value <= high ? static_cast<std::int32_t>(value) : 0;
  }
  // Cut before the range test, so 2147483647.9 still gives 2147483647.
  double value = std::trunc(node_->get<double>());
  return value >= low && value <= high ? static_cast<std::int32_t>(value) : 0;  // NaN fails both
}

bool Json::isNumber() const { return node_ && node_->is_number(); }

double Json::number() const {
  if (!node_ || !node_->is_number()) return 0.0;
  return node_->get<double>();
}

bool Json::boolean() const { return node_ && node_->is_boolean() && node_->get<bool>(); }

std::string Json::text() const {
  if (!node_) return {};
  // The default handler throws on invalid UTF-8; replace writes U+FFFD instead.
  return node_->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace rehearse
