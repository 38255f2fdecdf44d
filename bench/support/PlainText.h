#pragma once

// The floors a reader and a writer of the old-style property-list text stand on, for the
// baselines of the benchmarks that read or write a document's text: its tokens split off
// (no values built), and its bytes put into a new buffer a line at a time (nothing
// formatted). Their time moves with the machine's load as the real work's does.

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <cstring>

#include <sys/mman.h>

// Splits the text into its tokens (strings bare or quoted, data blocks, punctuation),
// skipping white space and comments, and counts them.
inline qsizetype plainTokenCount(const QByteArray& text)
{
    const char* p = text.constData();
    const char* const end = p + text.size();
    qsizetype tokens = 0;
    const auto bare = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '_' || c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
    };
    while (p < end) {
        const char c = *p;
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            ++p;
        } else if (c == '/' && p + 1 < end && p[1] == '/') {
            while (p < end && *p != '\n')
                ++p;
        } else if (c == '"') {
            for (++p; p < end && *p != '"'; ++p)
                p += *p == '\\';
            ++p;
            ++tokens;
        } else if (c == '<') {
            while (p < end && *p != '>')
                ++p;
            ++p;
            ++tokens;
        } else if (bare(c)) {
            while (p < end && bare(*p))
                ++p;
            ++tokens;
        } else {
            ++p;
            ++tokens;
        }
    }
    return tokens;
}

// The text's lines copied one by one into memory fresh from the system, as a writer with
// nothing to format would put them into a new text (a text of megabytes is always written
// into fresh memory, and the first touch of its pages is most of the cost of writing it on a
// virtual machine); false where the system gave no memory.
inline bool linesWrittenToFreshMemory(const QByteArray& text)
{
    const size_t size = size_t(text.size());
    void* const block =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return false;
    char* out = static_cast<char*>(block);
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype to = text.indexOf('\n', from);
        to = to < 0 ? text.size() : to + 1;
        std::memcpy(out, text.constData() + from, size_t(to - from));
        out += to - from;
        from = to;
    }
    benchmark::DoNotOptimize(*static_cast<volatile char*>(block));
    ::munmap(block, size);
    return true;
}
