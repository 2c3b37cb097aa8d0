/*
 * Stands between the import and the decoder, so that one bad text costs one error line instead of
 * the whole call. The text comes back when decoding succeeds, whether or not a notice was added; a
 * handled failure adds one line to the errors and gives std::nullopt.
 */
#include "engine/files/import_text.h"

#include <new>

#include "engine/text/decode.h"

namespace tess {

namespace {

std::string undecodable_line(const std::string& display, const Undecodable& e, EncodingChooser chooser) {
    std::string line = display + ": cannot decode this text as " + e.tried;
    const bool window = chooser == EncodingChooser::OpenDialog;
    // With "a.txt" tried as UTF-8, looking like Big5 and opened from the command line, the line
    // ends "but it looks like Big5 text: open it again with --encoding Big5."
    if (!e.looks_like.empty()) {
        line += ", but it looks like " + e.looks_like + " text: ";
        line += window ? "choose " + e.looks_like + " under Encoding when you open it again."
                       : "open it again with --encoding " + e.looks_like + ".";
        return line;
    }
    line += window ? ": choose its encoding under Encoding when you open it again, or save it as UTF-8."
                   : ": name its encoding with --encoding, or save it as UTF-8.";
    return line;
}

}  // namespace

std::optional<std::string> decode_imported(std::string bytes, const std::string& display, const TextEncoding& encoding,
                                           ImportResult& out) {
    try {
        DecodedText decoded = decode_checked(std::move(bytes), display, encoding.name);
        if (!decoded.looks_like.empty())
            out.notices.push_back(display + ": read as " + decoded.read_as + ", but it looks like " +
                                  decoded.looks_like + " text; open it again with that encoding.");
        // The move is needed because a member of a local is not moved by a plain return; the whole
        // text would be copied.
        return std::move(decoded.text);
    } catch (const UnknownEncoding&) {
        // Must stand before the handler for Error, which would otherwise turn an unknown encoding
        // into an error line and let the import run on.
        throw;
    } catch (const MalformedText& e) {
        out.errors.push_back(display + ": " + e.what());
    } catch (const Undecodable& e) {
        out.errors.push_back(undecodable_line(display, e, encoding.chooser));
    } catch (const Error& e) {
        out.errors.push_back(e.what());  // decode's own sentence, which begins with the display name
    } catch (const std::bad_alloc&) {
        out.errors.push_back(display + ": The file is too large to be held in memory.");
    }
    return std::nullopt;
}

}  // namespace tess
