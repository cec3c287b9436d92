/*
 * Hashes and checks passwords, computes keyed digests and draws random codes with OpenSSL.
 * HashPassword stores the iteration count and the salt beside the hash, so CheckPassword can
 * repeat the derivation from the stored text and compare the results with SameText. A failing
 * library call throws, so no partly filled buffer is returned.
 */
#include "tools/contentserver/Secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace contentserver {

namespace {

constexpr int kHashBytes = 32;

std::string Hex(const unsigned char* data, std::size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

std::vector<unsigned char> Random(int bytes) {
    std::vector<unsigned char> out(static_cast<std::size_t>(bytes));
    if (RAND_bytes(out.data(), bytes) != 1) throw std::runtime_error("no random bytes from the system");
    return out;
}

// The salt goes in as its characters, not decoded from hex, so a salt that is not hex works too.
// Decoding it would invalidate the hashes already stored.
std::string Derive(const std::string& password, int iterations, const std::string& salt) {
    unsigned char out[kHashBytes];
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), iterations,
                          EVP_sha256(), kHashBytes, out) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return Hex(out, kHashBytes);
}

}  // namespace

std::string HashPassword(const std::string& password, int iterations) {
    return HashPassword(password, iterations, RandomHex(16));
}

std::string HashPassword(const std::string& password, int iterations, const std::string& salt) {
    return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + salt + "$" + Derive(password, iterations, salt);
}

bool CheckPassword(const std::string& password, const std::string& stored) {
    const auto a = stored.find('$');
    // A failed search passes npos on, so c is npos unless three "$" were found.
    const auto b = a == std::string::npos ? a : stored.find('$', a + 1);
    const auto c = b == std::string::npos ? b : stored.find('$', b + 1);
    if (c == std::string::npos || stored.compare(0, a, "pbkdf2-sha256") != 0) return false;
    int iterations = 0;
    try {
        iterations = std::stoi(stored.substr(a + 1, b - a - 1));
    } catch (...) {
        return false;
    }
    // Bounds the time one check can take, since the count comes from the stored text.
    if (iterations < 1 || iterations > 10'000'000) return false;
    return SameText(stored.substr(c + 1), Derive(password, iterations, stored.substr(b + 1, c - b - 1)));
}

// The lengths come first because CRYPTO_memcmp reads a.size() bytes from both texts.
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Hmac(const std::string& key, const std::string& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
              data.size(), out, &size))
        throw std::runtime_error("HMAC failed");
    return Hex(out, size);
}

std::string RandomHex(int bytes) {
    const auto r = Random(bytes);
    return Hex(r.data(), r.size());
}

std::string RandomDigits(int digits) {
    std::string out;
    // A round draws `digits` bytes; rejected ones leave the text short and cause another round.
    // Bytes 0 to 249 give each digit 25 times, while 250 to 255 would favour 0 to 5.
    while (static_cast<int>(out.size()) < digits) {
        for (unsigned char b : Random(digits)) {
            if (b >= 250) continue;  // keeps the digits uniform
            out += static_cast<char>('0' + b % 10);
            if (static_cast<int>(out.size()) == digits) break;
        }
    }
    return out;
}

}  // namespace contentserver
