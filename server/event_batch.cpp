/*
 * Checks a parsed batch of events field by field and turns it into rows of text ready to store.
 * One bad event refuses the whole batch: the rows are returned only after the last event has
 * passed, and otherwise the first failure found is put into words. Parameters are copied one at a
 * time into a new object, so that only checked values reach the stored text.
 */
#include "server/event_batch.hpp"

#include <cmath>
#include <cstdio>

namespace gfs {
namespace {

using nlohmann::json;

// Keys are called with `dots` false, event and parameter names with it true. The cast matters
// because isalnum is undefined for a negative char.
bool wordOf(const std::string& s, size_t most, bool dots) {
    if (s.empty() || s.size() > most) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ||
              (dots && c == '.')))
            return false;
    return true;
}

// Text that a person may read back: UTF-8 without control characters.
bool plainText(const std::string& s) {
    // Works on bytes: those of a longer UTF-8 character are all 0x80 or above and pass. Whether
    // they form valid UTF-8 is for validUtf8 to say.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

// Lets the JSON library judge: dump() throws on a string that is not valid UTF-8.
bool validUtf8(const std::string& s) {
    try {
        (void)json(s).dump();
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

}  // namespace

std::optional<std::vector<EventRow>> readEventBatch(const json& body, const EventLimits& limits,
                                                    std::string& why) {
    // On a body that is not an object, find() gives end(), so an array or a number gets the same
    // refusal as a missing list.
    auto list = body.find("events");
    if (list == body.end() || !list->is_array()) {
        why = "\"events\" must be a list of events";
        return std::nullopt;
    }
    if (list->empty() || list->size() > limits.maxEvents) {
        why = "a batch holds 1 to " + std::to_string(limits.maxEvents) + " events";
        return std::nullopt;
    }
    std::vector<EventRow> rows;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& e = (*list)[i];
        const std::string at = "event " + std::to_string(i + 1) + ": ";
        // Returns nullopt itself, so a check can set the reason and leave the function in one
        // statement.
        auto fail = [&](const std::string& reason) {
            why = at + reason;
            return std::nullopt;
        };
        if (!e.is_object()) return fail("an event must be a JSON object");
        // Unknown fields are refused, not skipped, so a misspelt optional field is reported
        // instead of silently lost.
        for (const auto& [field, v] : e.items()) {
            (void)v;
            if (field != "key" && field != "name" && field != "time" && field != "value" &&
                field != "params")
                return fail("\"" + field.substr(0, 32) + "\" is not a field of an event");
        }
        EventRow r;
        if (!e.contains("key") || !e["key"].is_string() ||
            !wordOf(e["key"].get<std::string>(), 64, false))
            return fail("\"key\" must be 1 to 64 letters, digits, - or _");
        r.key = e["key"].get<std::string>();
        if (!e.contains("name") || !e["name"].is_string() ||
            !wordOf(e["name"].get<std::string>(), 64, true))
            return fail("\"name\" must be 1 to 64 letters, digits, ., - or _");
        r.name = e["name"].get<std::string>();
        // Kept as written and never parsed as a date. A null is refused here, while a null "value"
        // counts as not given.
        if (e.contains("time")) {
            if (!e["time"].is_string() || e["time"].get<std::string>().size() > 40 ||
                !plainText(e["time"].get<std::string>()))
                return fail("\"time\" must be a text of at most 40 characters");
            r.clientTime = e["time"].get<std::string>();
        }
        if (e.contains("value") && !e["value"].is_null()) {
            if (!e["value"].is_number() || !std::isfinite(e["value"].get<double>()))
                return fail("\"value\" must be a number");
            char text[40];
            // Nine significant digits: 1.5 stays "1.5", and 12345678912 becomes "1.23456789e+10".
            std::snprintf(text, sizeof text, "%.9g", e["value"].get<double>());
            r.value = text;
        }
        // An event without parameters is stored with "{}", not with an empty text.
        json params = json::object();
        if (e.contains("params")) {
            const json& p = e["params"];
            if (!p.is_object()) return fail("\"params\" must be a JSON object");
            if (p.size() > limits.maxParams)
                return fail("an event has at most " + std::to_string(limits.maxParams) +
                            " parameters");
            // Lists, objects and null match none of the accepted kinds below, which keeps the
            // stored object flat.
            for (const auto& [k, v] : p.items()) {
                if (!wordOf(k, 64, true))
                    return fail("a parameter's name must be 1 to 64 letters, digits, ., - or _");
                if (v.is_string()) {
                    const std::string& s = v.get_ref<const std::string&>();
                    // The limit is in bytes, so "é" counts as two. Invalid UTF-8 must stop here,
                    // or the dump() of the whole object below would throw.
                    if (s.size() > limits.maxTextBytes || !validUtf8(s) || !plainText(s))
                        return fail("the parameter \"" + k + "\" must be a text of at most " +
                                    std::to_string(limits.maxTextBytes) +
                                    " bytes without control characters");
                } else if (!(v.is_number_integer() || v.is_boolean() ||
                             (v.is_number_float() && std::isfinite(v.get<double>())))) {
                    return fail("the parameter \"" + k +
                                "\" must be a text, a number or true/false");
                }
                params[k] = v;
            }
        }
        r.params = params.dump();
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace gfs
