#pragma once
// A component's registration as one table: the type and the members that a scene file sets
// under the members' own names, each name written once.
//
//   ZARVO_COMPONENT(Heartbeat, interval, message)
//       .Field<int>("level", [](Heartbeat& h, int v) { h.level = LogLevel(v); });
//
// is ComponentRegistry::Register<Heartbeat>("Heartbeat").Field("interval",
// &Heartbeat::interval).Field("message", &Heartbeat::message), so fields with another name
// or a converting setter follow by hand. ZARVO_FIELDS(T, ...) alone appends the fields to
// any builder of T. Up to 64 members per table.
#include "engine/reflect/ComponentRegistry.hpp"

// Rescans the arguments 64 times, one step of the field list each.
#define ZARVO_FIELDS_EXPAND(...) ZARVO_FIELDS_EXPAND16(ZARVO_FIELDS_EXPAND16(ZARVO_FIELDS_EXPAND16(ZARVO_FIELDS_EXPAND16(__VA_ARGS__))))
#define ZARVO_FIELDS_EXPAND16(...) ZARVO_FIELDS_EXPAND4(ZARVO_FIELDS_EXPAND4(ZARVO_FIELDS_EXPAND4(ZARVO_FIELDS_EXPAND4(__VA_ARGS__))))
#define ZARVO_FIELDS_EXPAND4(...) ZARVO_FIELDS_EXPAND1(ZARVO_FIELDS_EXPAND1(ZARVO_FIELDS_EXPAND1(ZARVO_FIELDS_EXPAND1(__VA_ARGS__))))
#define ZARVO_FIELDS_EXPAND1(...) __VA_ARGS__
#define ZARVO_FIELDS_PARENS ()
#define ZARVO_FIELDS_STEP(T, member, ...) \
    .Field(#member, &T::member) __VA_OPT__(ZARVO_FIELDS_AGAIN ZARVO_FIELDS_PARENS(T, __VA_ARGS__))
#define ZARVO_FIELDS_AGAIN() ZARVO_FIELDS_STEP

#define ZARVO_FIELDS(T, ...) __VA_OPT__(ZARVO_FIELDS_EXPAND(ZARVO_FIELDS_STEP(T, __VA_ARGS__)))
#define ZARVO_COMPONENT(T, ...) ::engine::ComponentRegistry::Register<T>(#T) ZARVO_FIELDS(T, __VA_ARGS__)
