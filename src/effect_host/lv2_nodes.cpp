#include "lv2_nodes.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/port-props/port-props.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/units/units.h>

TLv2Nodes::TLv2Nodes(LilvWorld* world)
    : audio(lilv_new_uri(world, LV2_CORE__AudioPort)),
      control(lilv_new_uri(world, LV2_CORE__ControlPort)),
      cv(lilv_new_uri(world, LV2_CORE__CVPort)),
      atom(lilv_new_uri(world, LV2_ATOM__AtomPort)),
      input(lilv_new_uri(world, LV2_CORE__InputPort)),
      output(lilv_new_uri(world, LV2_CORE__OutputPort)),
      connectionOptional(lilv_new_uri(world, LV2_CORE__connectionOptional)),
      toggled(lilv_new_uri(world, LV2_CORE__toggled)),
      integer(lilv_new_uri(world, LV2_CORE__integer)),
      enumeration(lilv_new_uri(world, LV2_CORE__enumeration)),
      sampleRate(lilv_new_uri(world, LV2_CORE__sampleRate)),
      logarithmic(lilv_new_uri(world, LV2_PORT_PROPS__logarithmic)),
      unit(lilv_new_uri(world, LV2_UNITS__unit)),
      unitSymbol(lilv_new_uri(world, LV2_UNITS__symbol)),
      requiredOption(lilv_new_uri(world, LV2_OPTIONS__requiredOption)),
      minimumSize(lilv_new_uri(world, LV2_RESIZE_PORT__minimumSize)) {}

TLv2Nodes::~TLv2Nodes() {
    for (LilvNode* node : {audio, control, cv, atom, input, output, connectionOptional, toggled, integer, enumeration,
                           sampleRate, logarithmic, unit, unitSymbol, requiredOption, minimumSize})
        lilv_node_free(node);
}

TLv2PortKind ClassifyPort(const TLv2Nodes& n, const LilvPlugin* plugin, const LilvPort* port) {
    const bool in = lilv_port_is_a(plugin, port, n.input);
    const bool out = lilv_port_is_a(plugin, port, n.output);
    if (in != out) {
        if (lilv_port_is_a(plugin, port, n.audio)) return in ? TLv2PortKind::AudioIn : TLv2PortKind::AudioOut;
        if (lilv_port_is_a(plugin, port, n.control)) return in ? TLv2PortKind::ControlIn : TLv2PortKind::ControlOut;
        if (lilv_port_is_a(plugin, port, n.cv)) return in ? TLv2PortKind::CvIn : TLv2PortKind::CvOut;
        if (lilv_port_is_a(plugin, port, n.atom)) return in ? TLv2PortKind::AtomIn : TLv2PortKind::AtomOut;
    }
    return lilv_port_has_property(plugin, port, n.connectionOptional) ? TLv2PortKind::Optional
                                                                         : TLv2PortKind::Unknown;
}

uint32_t AtomBufferBytes(const TLv2Nodes& n, const LilvPlugin* plugin, const LilvPort* port) {
    uint32_t bytes = 8192;
    if (LilvNodes* sizes = lilv_port_get_value(plugin, port, n.minimumSize)) {
        const LilvNode* size = lilv_nodes_get_first(sizes);
        if (size && lilv_node_is_int(size) && lilv_node_as_int(size) > int(bytes))
            bytes = uint32_t(lilv_node_as_int(size));
        lilv_nodes_free(sizes);
    }
    return bytes;
}

std::string NodeText(const LilvNode* node) {
    if (!node) return "";
    const char* text = lilv_node_as_string(node);
    return text ? text : "";
}
