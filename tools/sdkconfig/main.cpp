// fogbound-sdkconfig: turns an SDK configuration JSON into the enciphered configuration text of a build's
// settings and prints it.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "sdk/core/zindo_sdk_config.h"

namespace {

// Arguments are parsed first, into a key and at most one input name; only then is the JSON read,
// stripped of trailing line ends and passed to Encipher with the key. Results and help go to
// stdout and errors to stderr, so output can be piped. The exit code is 0 for success or help, 1
// when Encipher throws ZindoConfigError, and 2 for bad arguments or an unreadable named file.
constexpr const char* kUsage =
    "usage: fogbound-sdkconfig (--key KEY | --key-file FILE) [CONFIG.json]\n"
    "Reads the configuration JSON from CONFIG.json or standard input, checks it, enciphers it with the key\n"
    "text (AES-ECB, key padded with \"0\" to 16 characters) and prints the Base64 configuration text.\n"
    "--key-file keeps the key out of the process list; a trailing newline in it is ignored.\n";

// Empty input sets the fail bit on ss, not on in, so an empty file gives an empty string and still
// returns true.
bool read_all(std::istream& in, std::string& out) {
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !in.bad();
}

// Strips the whole run of trailing line ends, so "abc\r\n\n" becomes "abc"; spaces and inner
// newlines stay.
std::string trim_newlines(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    std::string key;
    bool haveKey = false;
    std::string input;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::cout << kUsage;
            return 0;
        } else if ((arg == "--key" || arg == "--key-file") && i + 1 < argc) {
            // Taking the value here advances i, so a key that starts with '-' isn't parsed as an
            // option.
            std::string value = argv[++i];
            if (arg == "--key") {
                key = value;
            } else {
                std::ifstream f(value, std::ios::binary);
                if (!f || !read_all(f, key)) {
                    std::cerr << "fogbound-sdkconfig: cannot read the key file " << value << "\n";
                    return 2;
                }
                key = trim_newlines(key);
            }
            // A flag rather than key.empty(), so an explicitly empty key counts as given.
            haveKey = true;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            std::cerr << "fogbound-sdkconfig: unknown option " << arg << "\n" << kUsage;
            return 2;
        } else if (input.empty()) {
            input = arg;
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    if (!haveKey) {
        std::cerr << "fogbound-sdkconfig: a key is needed\n" << kUsage;
        return 2;
    }
    std::string json;
    if (input.empty() || input == "-") {
        read_all(std::cin, json);
    } else {
        std::ifstream f(input, std::ios::binary);
        if (!f || !read_all(f, json)) {
            std::cerr << "fogbound-sdkconfig: cannot read " << input << "\n";
            return 2;
        }
    }
    try {
        // Encipher runs before its result is written, so a ZindoConfigError leaves stdout empty.
        std::cout << ZindoNameSpace::ZindoSDKConfig::Encipher(trim_newlines(json), key) << "\n";
    } catch (const ZindoNameSpace::ZindoConfigError& e) {
        std::cerr << "fogbound-sdkconfig: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
