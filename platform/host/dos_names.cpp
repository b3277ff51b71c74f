// dos_names.cpp: takes DOS names apart and matches them the way DOS does.
#include "platform/host/dos_names.h"

#include "platform/host/drives.h"
#include "platform/platform.h"

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

std::string UpperAscii(std::string text) {
    for (char& c : text) c = UpperAscii(c);
    return text;
}

// Characters DOS does not allow in a file name.
static bool IsNameCharacter(unsigned char c) {
    if (c <= ' ') return false;
    for (const char* bad = "\"*+,/:;<=>?[\\]|"; *bad; bad++)
        if (c == (unsigned char)*bad) return false;
    return true;
}

bool NormaliseComponent(const std::string& raw, bool wildcards, std::string* out) {
    std::string name, ext;
    size_t dot = raw.find('.');
    name = raw.substr(0, dot);
    if (dot != std::string::npos) {
        ext = raw.substr(dot + 1);
        if (ext.find('.') != std::string::npos) return false;
    }
    if (name.empty()) return false;
    for (const std::string* part : {&name, &ext})
        for (char c : *part)
            if (!IsNameCharacter((unsigned char)c) && !(wildcards && (c == '*' || c == '?')))
                return false;
    if (name.size() > 8) name.resize(8);
    if (ext.size() > 3) ext.resize(3);
    *out = UpperAscii(ext.empty() ? name : name + '.' + ext);
    return true;
}

uint16_t ParseDosName(const char* text, bool wildcards, DosName* out) {
    std::string s(text);
    int drive = CurrentDirectory().Drive;
    if (s.size() >= 2 && s[1] == ':') {
        char letter = UpperAscii(s[0]);
        if (letter < 'A' || letter > 'Z') return DosErrorPathNotFound;
        drive = letter - 'A';
        s = s.substr(2);
    }
    // DOS takes the name as it was typed only up to its path length: a longer one
    // is not found by any call, whatever its components would be cut to.
    if (s.size() >= DosPathTextLimit) return DosErrorPathNotFound;
    DosName result;
    if (!CurrentDirectoryOf(drive, &result)) return DosErrorPathNotFound;
    if (!s.empty() && (s[0] == '\\' || s[0] == '/')) {
        s = s.substr(1);
        result.Parts.clear();
    }
    std::vector<std::string> raw;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); i++) {
        if (i == s.size() || s[i] == '\\' || s[i] == '/') {
            raw.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    if (raw.size() == 1 && raw[0].empty()) raw.clear();  // "C:" or "\" alone
    for (size_t i = 0; i < raw.size(); i++) {
        bool last = i + 1 == raw.size();
        uint16_t error = last ? DosErrorFileNotFound : DosErrorPathNotFound;
        if (raw[i] == ".") continue;
        if (raw[i] == "..") {
            if (result.Parts.empty()) return DosErrorPathNotFound;
            result.Parts.pop_back();
            continue;
        }
        std::string part;
        if (!NormaliseComponent(raw[i], wildcards && last, &part)) return error;
        result.Parts.push_back(part);
    }
    *out = result;
    return 0;
}

std::string FullDosPath(const DosName& name) {
    std::string path(1, (char)('A' + name.Drive));
    path += ":\\";
    for (size_t i = 0; i < name.Parts.size(); i++) {
        if (i) path += '\\';
        path += name.Parts[i];
    }
    return path;
}

// The 11-character form of a name or pattern: 8 name and 3 extension characters,
// blank-padded, a * filling the rest of its part with ?.
static std::string BlockForm(const std::string& s) {
    std::string block(11, ' ');
    if (s == "." || s == "..") {
        block.replace(0, s.size(), s);
        return block;
    }
    size_t dot = s.find('.');
    std::string name = s.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : s.substr(dot + 1);
    auto fill = [&block](const std::string& part, size_t at, size_t width) {
        for (size_t i = 0; i < width && i < part.size(); i++) {
            if (part[i] == '*') {
                for (size_t j = i; j < width; j++) block[at + j] = '?';
                return;
            }
            block[at + i] = part[i];
        }
    };
    fill(name, 0, 8);
    fill(ext, 8, 3);
    return block;
}

bool MatchesPattern(const std::string& name, const std::string& pattern) {
    std::string n = BlockForm(name), p = BlockForm(pattern);
    for (size_t i = 0; i < 11; i++)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}
