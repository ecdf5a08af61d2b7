#pragma once
#include <lilv/lilv.h>

#include <cstdint>
#include <string>

// The URIs the LV2 scan and runner ask lilv about, made once per world.
struct TLv2Nodes {
    explicit TLv2Nodes(LilvWorld* world);
    ~TLv2Nodes();
    TLv2Nodes(const TLv2Nodes&) = delete;
    TLv2Nodes& operator=(const TLv2Nodes&) = delete;

    LilvNode* audio;
    LilvNode* control;
    LilvNode* cv;
    LilvNode* atom;
    LilvNode* input;
    LilvNode* output;
    LilvNode* connectionOptional;
    LilvNode* toggled;
    LilvNode* integer;
    LilvNode* enumeration;
    LilvNode* sampleRate;
    LilvNode* logarithmic;
    LilvNode* unit;
    LilvNode* unitSymbol;
    LilvNode* requiredOption;
    LilvNode* minimumSize;
};

// How the host connects a port.
enum class TLv2PortKind { AudioIn, AudioOut, ControlIn, ControlOut, CvIn, CvOut, AtomIn, AtomOut, Optional, Unknown };
TLv2PortKind ClassifyPort(const TLv2Nodes& nodes, const LilvPlugin* plugin, const LilvPort* port);

// Bytes of an atom port's buffer: the port's resize-port minimum, at least 8192.
uint32_t AtomBufferBytes(const TLv2Nodes& nodes, const LilvPlugin* plugin, const LilvPort* port);

// The text of a node (a URI, string or number), "" for none.
std::string NodeText(const LilvNode* node);
