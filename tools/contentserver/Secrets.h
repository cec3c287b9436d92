#pragma once

#include <string>

namespace contentserver {

// Password hashes: "pbkdf2-sha256$ITERATIONS$SALT$HASH" (salt and hash in hex).
std::string HashPassword(const std::string& password, int iterations);
// The same with a given salt (the seed's demo user, so that its data is the same every time).
std::string HashPassword(const std::string& password, int iterations, const std::string& salt);
bool CheckPassword(const std::string& password, const std::string& stored);

// Random bytes from the system's generator, as lower-case hex (2 characters a byte).
std::string RandomHex(int bytes);
// A random number of `digits` decimal digits (leading zeros kept).
std::string RandomDigits(int digits);

// HMAC-SHA256 of `data` under `key`, as lower-case hex.
std::string Hmac(const std::string& key, const std::string& data);
// Compares two texts in a time that does not depend on where they differ.
bool SameText(const std::string& a, const std::string& b);

}  // namespace contentserver
