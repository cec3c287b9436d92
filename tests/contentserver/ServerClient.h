/*
 * Sends the app's requests to a LocalServer and takes its replies apart for the tests. The helpers
 * at the top build addresses and form bodies, which Client sends with its stored cookie, and each
 * reply may replace that cookie. Registering and asking for a code first fetch a form hash, so one
 * call makes two requests. Records turns a list or page reply into maps.
 */
#pragma once

// A client of the local content server that speaks as the app does, and a reader of its list
// replies.

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ContentServerFixture.h"

namespace server_client {

namespace fs = std::filesystem;
using testing_support::LocalServer;

// Both addresses already contain "?", so callers add further parameters with "&".
inline const std::string kSms = "/plugin.php?id=tormelax_sms:homesms";
inline const std::string kPlugin = "/plugin.php?id=velto_down&app=yes";
inline const std::string kForm = "application/x-www-form-urlencoded";

// Encodes every byte, letters too: "a&" becomes "%61%26". The unsigned char matters, since a
// negative char from UTF-8 text would give a negative index after the shift.
inline std::string Encode(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) out += std::string("%") + digits[c >> 4] + digits[c & 15];
    return out;
}

// Encodes the values but not the keys, so keys must be plain names: {"a", "b&"} and {"c", "d"}
// give "a=%62%26&c=%64".
inline std::string Form(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [k, v] : fields) out += (out.empty() ? "" : "&") + k + "=" + Encode(v);
    return out;
}

// Reads in binary so that bytes compare exactly. A file that can't be opened gives "".
inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One client of the server with its own session cookie.
struct Client {
    explicit Client(LocalServer& s) : http("127.0.0.1", s.port()) {}
    httplib::Client http;
    std::string cookie;

    std::string forwardedFor;  // sent as X-Forwarded-For when set

    httplib::Headers Headers() const {
        httplib::Headers h;
        if (!cookie.empty()) h.emplace("Cookie", cookie);
        if (!forwardedFor.empty()) h.emplace("X-Forwarded-For", forwardedFor);
        return h;
    }
    // Stores only the name=value part before the first ";", as attributes are not sent back. A
    // failed request or a reply without Set-Cookie leaves the old cookie in place.
    void Keep(const httplib::Result& r) {
        if (!r || !r->has_header("Set-Cookie")) return;
        const std::string c = r->get_header_value("Set-Cookie");
        cookie = c.substr(0, c.find(';'));
    }
    std::string Get(const std::string& path) {
        auto r = http.Get(path.c_str(), Headers());
        Keep(r);
        // A failed request gives a text of its own, so it can't be mistaken for an empty body.
        return r ? r->body : "<no reply>";
    }
    std::string Post(const std::string& path, const std::string& body) {
        auto r = http.Post(path.c_str(), Headers(), body, kForm.c_str());
        Keep(r);
        return r ? r->body : "<no reply>";
    }
    std::string Login(const std::string& who, const std::string& password) {
        return Post(kSms + "&act=phonemimalogin&loginsubmit=yes&app=yes", Form({{"phone_login", who}, {"phone_password", password}}));
    }
    std::string Hash() { return Get(kPlugin + "&getformhash=yes"); }
    std::string SendCode(const std::string& phone) {
        return Post(kSms + "&act=sendseccode&clienttype=web&app=yes", Form({{"formhash", Hash()}, {"phone", phone}}));
    }
    std::string Register(const std::string& name, const std::string& phone, const std::string& code, const std::string& password) {
        return Post(kSms + "&act=aloneregister&inajax=1&velto=yes&app=yes",
                    Form({{"formhash", Hash()}, {"tormelax_sms_alone_submit", "true"}, {"alone_phone_reg", phone},
                          {"alone_seccode", code}, {"alone_username", name}, {"alone_password1", password},
                          {"alone_password2", password}}));
    }
};

// The records of a list reply as key -> value maps (the reply format has no escaping).
inline std::vector<std::map<std::string, std::string>> Records(const std::string& reply) {
    std::vector<std::map<std::string, std::string>> out;
    std::size_t at = 0;
    // Text before a "{" is skipped, such as the picture paths of a page reply. Replies like "null"
    // or "endpage" have none and give an empty list.
    while ((at = reply.find('{', at)) != std::string::npos) {
        const std::size_t end = reply.find('}', at);
        std::map<std::string, std::string> r;
        std::stringstream fields(reply.substr(at + 1, end - at - 1));
        for (std::string f; std::getline(fields, f, ',');) {
            // Looks for the quotes together with the colon, so a colon inside a value does no
            // harm. For "sid":"1", 9 characters long, the match is at 4: the key is the 3
            // characters from 1, the value the 9 - 4 - 4 = 1 character from 7.
            const std::size_t colon = f.find("\":\"");
            r[f.substr(1, colon - 1)] = f.substr(colon + 3, f.size() - colon - 4);
        }
        out.push_back(r);
        at = end;
    }
    return out;
}

}  // namespace server_client
