// Loads the Sui known-answer vectors.
#pragma once

#include <boost/json.hpp>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sui/encoding.hpp"

namespace tolvik::sui::testing {

// Reads the whole vectors file under TOLVIK_VECTORS_DIR/sui and parses it; a missing file yields
// empty text, which boost::json::parse rejects by throwing.
inline boost::json::value load_vectors(const std::string& file) {
  std::ifstream in(std::string(TOLVIK_VECTORS_DIR) + "/sui/" + file);
  std::stringstream ss;
  ss << in.rdbuf();
  return boost::json::parse(ss.str());
}

inline std::string str(const boost::json::value& v) { return std::string(v.as_string()); }

inline Bytes hex(const boost::json::value& v) { return from_hex(v.as_string()).value(); }

}  // namespace tolvik::sui::testing
