#pragma once

// The bytes of an annotation's paint key (CAnno::AppendPaintKey): values appended one after
// the other, so that two keys are equal only when every value is.
// std
#include <array>
#include <optional>
#include <type_traits>
#include <vector>
// Qt
#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace annokey {

template<class T> struct isVector : std::false_type { };
template<class T, class A> struct isVector<std::vector<T, A>> : std::true_type { };
template<class T> struct isOptional : std::false_type { };
template<class T> struct isOptional<std::optional<T>> : std::true_type { };
template<class T> struct isArray : std::false_type { };
template<class T, std::size_t N> struct isArray<std::array<T, N>> : std::true_type { };

// Values without padding (numbers, points, rectangles, enums), strings, and vectors, arrays and
// optionals of those.
template<class... T> void appendAll(QByteArray &key, const T &...values);

template<class T> void append(QByteArray &key, const T &value);

// Items whose bytes are their values, in one piece: the same bytes as appending each item, for
// a fraction of the calls. A point of reals is its two coordinates, x first.
template<class T> constexpr bool isPlainBytes = (std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T>)
    || std::is_floating_point_v<T> || (std::is_same_v<T, QPointF> && sizeof(QPointF) == 2 * sizeof(qreal));

template<class T> void appendItems(QByteArray &key, const T *items, std::size_t count)
{
    if constexpr (isPlainBytes<T>) {
        key.append(reinterpret_cast<const char *>(items), qsizetype(count * sizeof(T)));
    } else {
        for (std::size_t i = 0; i < count; ++i)
            append(key, items[i]);
    }
}

template<class T> void append(QByteArray &key, const T &value)
{
    if constexpr (std::is_same_v<T, QString>) {
        append(key, value.size());
        key.append(reinterpret_cast<const char *>(value.utf16()), value.size() * qsizetype(sizeof(char16_t)));
    } else if constexpr (std::is_same_v<T, QPointF>) {
        appendAll(key, value.x(), value.y());
    } else if constexpr (std::is_same_v<T, QRectF>) {
        appendAll(key, value.x(), value.y(), value.width(), value.height());
    } else if constexpr (isVector<T>::value) {
        append(key, value.size());
        if constexpr (std::is_same_v<typename T::value_type, bool>) {
            for (const bool item : value)
                append(key, item);
        } else {
            appendItems(key, value.data(), value.size());
        }
    } else if constexpr (isArray<T>::value) {
        appendItems(key, value.data(), value.size());
    } else if constexpr (isOptional<T>::value) {
        append(key, value.has_value());
        if (value)
            append(key, *value);
    } else {
        static_assert((std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T>)
                          || std::is_floating_point_v<T> || std::is_same_v<T, bool>,
                      "only values without padding");
        key.append(reinterpret_cast<const char *>(&value), qsizetype(sizeof(T)));
    }
}

template<class... T> void appendAll(QByteArray &key, const T &...values)
{
    (append(key, values), ...);
}

} // namespace annokey
