/*
 * Declares the common row shape for the interface texts and one accessor per language, so that
 * callers get each table as a read-only span and need not know where its array lives.
 */
#pragma once

#include "Interface/InterfaceLocale.h"

#include <span>
#include <string_view>

namespace Quillora::Internal {

// Both members are views and own no characters, so the text behind them must outlive the row.
struct StringRow {
    std::u16string_view key;
    std::u16string_view text;
};

// The rows of one language's table, in the order they are written.
std::span<const StringRow> stringRows(InterfaceLocale locale);

std::span<const StringRow> englishRows();
std::span<const StringRow> germanRows();
std::span<const StringRow> spanishRows();
std::span<const StringRow> portugueseRows();
std::span<const StringRow> danishRows();
std::span<const StringRow> frenchRows();
std::span<const StringRow> italianRows();
std::span<const StringRow> norwegianRows();
std::span<const StringRow> dutchRows();
std::span<const StringRow> polishRows();
std::span<const StringRow> russianRows();
std::span<const StringRow> swedishRows();
std::span<const StringRow> ukrainianRows();

} // namespace Quillora::Internal
