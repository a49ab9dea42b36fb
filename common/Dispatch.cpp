/*
 * Raises numbered errors with their standard text and a source, and reads arguments from a
 * QVariantList, where an invalid QVariant or a missing index means omitted.
 */
#include "common/Dispatch.h"

namespace orv::dispatch {

void Raise(int32_t number, const char* source) {
    throw OrvError(number, ErrorText(number), source);
}

void RaiseFrom(const OrvError& error, const char* source) {
    // An error that already names a source is rethrown as it is, keeping that source.
    if (!error.Source().empty()) {
        throw error;
    }
    throw OrvError(error.Number(), error.Description(), source);
}

bool Given(const QVariantList& args, int i) {
    return i < args.size() && args.at(i).isValid();
}

QVariant Required(const QVariantList& args, int i) {
    if (!Given(args, i)) {
        throw OrvError(kErrArgumentNotOptional, ErrorText(kErrArgumentNotOptional));
    }
    return args.at(i);
}

QVariant Optional(const QVariantList& args, int i, const QVariant& fallback) {
    return Given(args, i) ? args.at(i) : fallback;
}

void WriteBack(QVariantList& args, int i, const QVariant& value) {
    if (i < args.size()) {
        args[i] = value;
    }
}

} // namespace orv::dispatch
