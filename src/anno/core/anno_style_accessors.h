#pragma once

// Qt
#include <QtGlobal>
// std
#include <functional>

class CAnno;

// The settings of a type's own that the annotation property dialog shows and changes, by type
// id and property id (the dialog's data ids: 1410 plateau colour, 1420 axis colour, 1472 dash
// enabled, 1500 spacing in mm, 1510 ratio, 1520 space, 1600 grades, 1700 radius in mm, 1800
// vertebrae, 1900 dividers, 2000 centre line, 2100 centre line thickness, 2200 extended line).
// Filled by the folders that hold the classes, in their registration functions, so that the
// dialog names no class. Colours travel as COLORREF values, flags as 0 and 1. Register at
// start-up on the user-interface thread, beside the type registry.
class CAnnoStyleAccessors {
public:
    struct Accessor {
        std::function<qint64(CAnno &)> get;
        std::function<void(CAnno &, qint64)> set;
        // The length the property's range follows (the radius: the first two points' distance,
        // in millimetres when calibrated); empty when the range is fixed.
        std::function<double(CAnno &)> length;
    };

    // Replaces an earlier registration of the pair.
    static void Register(int type, int property, Accessor accessor);
    // Null when the pair is not registered.
    static const Accessor *Find(int type, int property);
};

// Registers an accessor of class T: the functions see the annotation as a T and do nothing
// (0) for another class.
template <class T>
void RegisterStyleAccessor(int type, int property, std::function<qint64(T &)> get, std::function<void(T &, qint64)> set,
                           std::function<double(T &)> length = {})
{
    CAnnoStyleAccessors::Accessor accessor;
    accessor.get = [get](CAnno &a) -> qint64 {
        T *t = dynamic_cast<T *>(&a);
        return t ? get(*t) : 0;
    };
    accessor.set = [set](CAnno &a, qint64 value) {
        if (T *t = dynamic_cast<T *>(&a))
            set(*t, value);
    };
    if (length)
        accessor.length = [length](CAnno &a) -> double {
            T *t = dynamic_cast<T *>(&a);
            return t ? length(*t) : 0.0;
        };
    CAnnoStyleAccessors::Register(type, property, std::move(accessor));
}
