// "import SOURCE OUT" and "export source OUT": a UTF-8 source to a code page 852 document and back, by the
// source rule of store/SourceText.h; import also reads a source in another encoding, named or marked
// (store/SourceEncoding.h). Import holds the whole source in memory, as its normalisation and
// its list of faults are made; export streams the document through in pieces.
#include <unistd.h>

#include <iostream>

#include "store/Encoder.h"
#include "store/PageIndex.h"
#include "store/SourceEncoding.h"
#include "store/SourceText.h"
#include "tools/Diagnostics.h"
#include "tools/ToolCommand.h"
#include "tools/ToolFiles.h"

namespace {

// The longest line of an encoded document that export source decodes, as decode does.
constexpr std::size_t MaxLineDecoded = 16 << 20;

struct TImportOptions {
    std::string Source;
    std::string Out;
    std::string From;  // the source's encoding; empty: UTF-8 or as its byte-order mark says
    bool Encode = false;
    bool Transliterate = false;
};

// A source that is not UTF-8 and names no encoding: what it looks like, and how to import it if it is text.
// A code page 852 document is what the reader reads already: it needs no import, and "--from cp852" would
// only copy it.
std::string NotUtf8Message(const TEncodingGuess& guess) {
    switch (guess.Encoding) {
        case TSourceEncoding::CodePage852:
            return "not UTF-8: this looks like a code page 852 document already, which the reader reads as "
                   "it "
                   "is (\"export source\" turns it into a UTF-8 source)";
        case TSourceEncoding::Binary:
            return "not UTF-8: this looks like " + std::string(guess.Kind) + ", not text";
        default:
            return "not UTF-8: this looks like " + std::string(EncodingName(guess.Encoding)) +
                   " text; import it with --from " + std::string(EncodingOption(guess.Encoding));
    }
}

void ReportErrors(const std::string& path, const TImportedSource& imported) {
    bool color = ColorAllowed(STDERR_FILENO);
    for (const TSourceDiagnostic& error : imported.Errors)
        Report(std::cerr, color, {path, error.Line, error.Column}, TSeverity::Error, error.Message);
    if (std::size_t more = imported.ErrorCount - imported.Errors.size(); more > 0)
        Report(std::cerr, color, {path}, TSeverity::Note, std::to_string(more) + " more errors not listed");
}

int Import(const TImportOptions& options) {
    RefuseSameFile(options.Source, options.Out);
    bool color = ColorAllowed(STDERR_FILENO);
    TSourceAsUtf8 source = SourceAsUtf8(ReadWholeFile(options.Source, MaxImportedSource), options.From);
    if (source.Refused) {
        Report(std::cerr, color, {options.Source}, TSeverity::Error, NotUtf8Message(*source.Refused));
        return ExitFailure;
    }
    if (source.Error) {
        const TSourceDiagnostic& error = *source.Error;
        Report(std::cerr, color, {options.Source, error.Line, error.Column}, TSeverity::Error, error.Message);
        return ExitFailure;
    }
    TImportedSource imported = ImportSource(source.Text, {options.Transliterate});
    source.Text = std::string();
    if (imported.ErrorCount > 0) {
        ReportErrors(options.Source, imported);
        return ExitFailure;
    }
    for (const TSourceDiagnostic& replaced : imported.Replacements)
        Report(std::cerr, color, {options.Source, replaced.Line, replaced.Column}, TSeverity::Warning,
               replaced.Message);
    std::string document = std::move(imported.Document);
    if (options.Encode) {
        try {
            document = EncodeDocument(document);
        } catch (const TDocumentError& error) {
            TPosition at{options.Source, error.Line, imported.SourceColumn(error.Line, error.Column)};
            Report(std::cerr, color, at, TSeverity::Error, error.what());
            return ExitFailure;
        }
    }
    WriteDocument(options.Out, document);
    return ExitSuccess;
}

// An encoded document leaves as its decoded text, which "import --encode" stores again: the same bytes for
// every file the encoder wrote. Every byte has its own source character, so pieces convert alone.
int ExportSourceOf(const std::string& document, const std::string& out) {
    RefuseSameFile(document, out);
    TInputFile input(document);
    bool encoded = DataFileEncoded(document);
    TOutputFile output(out);
    TDocumentCoder decoder(TDocumentCoder::TWay::Decode, MaxLineDecoded);
    std::string piece, decoded;
    try {
        while (input.Read(piece)) {
            if (encoded) {
                decoder.Put(piece, decoded);
                piece.swap(decoded);
                decoded.clear();
            }
            output.Write(ExportSource(piece));
        }
        if (encoded) decoder.Finish(decoded);
    } catch (const TDocumentError& error) {
        Report(std::cerr, ColorAllowed(STDERR_FILENO), {document, error.Line, error.Column}, TSeverity::Error,
               error.what());
        return ExitFailure;
    }
    output.Write(ExportSource(decoded));
    output.Commit();
    if (encoded)
        std::cerr << "folianta-tool: " << document
                  << " is encoded: wrote its decoded text; \"import --encode\" stores it encoded again\n";
    return ExitSuccess;
}

}  // namespace

void AddSourceCommands(TToolCommands& commands) {
    CLI::App& importer = *commands.Tool.add_subcommand(
        "import",
        "turn a UTF-8 source (or one in the encoding --from names) into a code page 852 document, "
        "line ends as written");
    auto options = std::make_shared<TImportOptions>();
    importer
        .add_option("SOURCE", options->Source, "the source to read: UTF-8, or as its byte-order mark says")
        ->required();
    importer
        .add_option("OUT", options->Out,
                    "the document to write (\"-\": standard output); replaced only once complete")
        ->required();
    importer
        .add_option("--from", options->From,
                    "the source's encoding, any iconv knows (windows-1250, iso-8859-2, utf-16, cp852, ...)")
        ->type_name("ENCODING")
        ->check(CLI::Validator(
            [](const std::string& name) {
                return !name.empty() && KnownEncoding(name) ? std::string() : EUnknownEncoding(name).what();
            },
            ""));
    importer.add_flag("--encode", options->Encode, "store the document in the encoded form");
    importer.add_flag(
        "--transliterate", options->Transliterate,
        "write typographic characters code page 852 lacks (\u201E \u201D \u2013 \u2026 \u20AC ...) "
        "as their plain forms (\" - ... EUR), each listed as a warning");
    importer.callback([&commands, options] { commands.ExitCode = Import(*options); });

    CLI::App& exporter = *commands.Export.add_subcommand(
        "source", "write the document as a UTF-8 source that import reads back");
    auto document = std::make_shared<std::string>(DataFileName);
    auto out = std::make_shared<std::string>();
    AddDocumentOption(exporter, *document);
    exporter
        .add_option("OUT", *out, "the source to write (\"-\": standard output); replaced only once complete")
        ->required();
    exporter.callback([&commands, document, out] { commands.ExitCode = ExportSourceOf(*document, *out); });
}
