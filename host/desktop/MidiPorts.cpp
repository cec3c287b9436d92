/*
 * Runs one ALSA sequencer client with a single port, subscribed to at most one peer at a time.
 * Open creates the client and starts a reader thread, which turns incoming events into hexadecimal
 * text and hands them to post_. Connect and Disconnect change the peer that Send writes to. The
 * handle and the peer numbers are shared with the reader, so lock_ is held around the sequencer
 * calls made once that thread runs, but not while it waits for input or posts.
 */
#include "host/desktop/MidiPorts.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include <alsa/asoundlib.h>
#include <poll.h>

#include "engine/Application.h"

namespace host::desktop {

namespace {
// ALSA prints its own complaints to standard error; they go to the log's debug lines instead, and
// the host reports failures itself.
void AlsaToLog(const char* file, int line, const char* function, int, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    // A message longer than 511 characters is cut to fit, still null-terminated.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    engine::Debug::LogDebug(std::string("alsa: ") + (file ? file : "") + ":" + std::to_string(line) + " (" +
                            (function ? function : "") + ") " + text);
}
}  // namespace

void RouteAlsaMessagesToLog() { snd_lib_error_set_handler(AlsaToLog); }

// Each byte gives its high four bits, then its low four: 0x3C becomes "3C". The space goes before
// every byte but the first, so there is none at the end, and a count of 0 gives an empty string.
std::string MidiPorts::Hex(const std::uint8_t* bytes, std::size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out += ' ';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
    return out;
}

// The reader uses seq_, so it has to be joined before the handle is closed. It notices stop_ after
// its poll returns, which takes at most about 100 ms when no input arrives.
MidiPorts::~MidiPorts() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (seq_) snd_seq_close(seq_);
}

bool MidiPorts::Open(std::string* error) {
    if (seq_) return true;
    RouteAlsaMessagesToLog();
    snd_seq_t* seq = nullptr;
    // Non-blocking mode makes reading an empty queue return an error at once; ReadLoop relies on
    // this to leave its inner loop and release lock_.
    const int rc = snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    if (rc < 0) {
        if (error) *error = std::string("no ALSA sequencer: ") + snd_strerror(rc);
        return false;
    }
    snd_seq_set_client_name(seq, "velto");
    const int port = snd_seq_create_simple_port(
        seq, "velto", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (port < 0) {
        if (error) *error = std::string("cannot create a sequencer port: ") + snd_strerror(port);
        snd_seq_close(seq);
        return false;
    }
    // The members are set before the thread starts because ReadLoop uses seq_ straight away. Both
    // failures above leave seq_ null, so Open can be tried again.
    seq_ = seq;
    port_ = port;
    client_ = snd_seq_client_id(seq);
    reader_ = std::thread([this] { ReadLoop(); });
    return true;
}

std::vector<MidiPorts::Port> MidiPorts::List() {
    std::vector<Port> ports;
    std::lock_guard guard(lock_);
    if (!seq_) return ports;
    snd_seq_client_info_t* cinfo;
    snd_seq_port_info_t* pinfo;
    snd_seq_client_info_alloca(&cinfo);
    snd_seq_port_info_alloca(&pinfo);
    // -1 makes the query start before the first client; the port number is reset in the same way
    // for each client.
    snd_seq_client_info_set_client(cinfo, -1);
    while (snd_seq_query_next_client(seq_, cinfo) >= 0) {
        const int client = snd_seq_client_info_get_client(cinfo);
        if (client == SND_SEQ_CLIENT_SYSTEM || client == client_) continue;
        snd_seq_port_info_set_client(pinfo, client);
        snd_seq_port_info_set_port(pinfo, -1);
        while (snd_seq_query_next_port(seq_, pinfo) >= 0) {
            const unsigned caps = snd_seq_port_info_get_capability(pinfo);
            if (caps & SND_SEQ_PORT_CAP_NO_EXPORT) continue;
            // A direction counts only if the port both has it and lets others subscribe to it. One
            // usable direction is enough to be listed.
            const bool readable = (caps & SND_SEQ_PORT_CAP_READ) && (caps & SND_SEQ_PORT_CAP_SUBS_READ);
            const bool writable = (caps & SND_SEQ_PORT_CAP_WRITE) && (caps & SND_SEQ_PORT_CAP_SUBS_WRITE);
            if (!readable && !writable) continue;
            std::string name = snd_seq_port_info_get_name(pinfo);
            // '$' separates name from address in Port::entry(), so it must not occur in the name.
            for (char& c : name)
                if (c == '$') c = '_';
            ports.push_back({name, std::to_string(client) + ":" + std::to_string(snd_seq_port_info_get_port(pinfo))});
        }
    }
    return ports;
}

bool MidiPorts::Connect(const std::string& address, Port* connected) {
    // Done before lock_ is taken, since Disconnect locks it too. The old peer is therefore dropped
    // even when the new address turns out to be unusable.
    Disconnect();
    int client = -1, port = -1;
    char tail = 0;
    // The extra %c catches trailing characters: "20:0" converts two values and passes, "20:0x"
    // converts three and "20" one, and both are refused.
    if (std::sscanf(address.c_str(), "%d:%d%c", &client, &port, &tail) != 2 || client < 0 || port < 0) return false;
    std::lock_guard guard(lock_);
    if (!seq_) return false;
    snd_seq_port_info_t* pinfo;
    snd_seq_port_info_alloca(&pinfo);
    if (snd_seq_get_any_port_info(seq_, client, port, pinfo) < 0) return false;
    const bool in = snd_seq_connect_from(seq_, port_, client, port) >= 0;
    const bool out = snd_seq_connect_to(seq_, port_, client, port) >= 0;
    // A peer that works in one direction only, such as a keyboard that just sends, still counts as
    // connected.
    if (!in && !out) return false;
    peerClient_ = client;
    peerPort_ = port;
    if (connected) {
        std::string name = snd_seq_port_info_get_name(pinfo);
        for (char& c : name)
            if (c == '$') c = '_';
        *connected = {name, address};
    }
    return true;
}

void MidiPorts::Disconnect() {
    std::lock_guard guard(lock_);
    // A negative peerClient_ means no peer, which makes repeated calls harmless.
    if (!seq_ || peerClient_ < 0) return;
    snd_seq_disconnect_from(seq_, port_, peerClient_, peerPort_);
    snd_seq_disconnect_to(seq_, port_, peerClient_, peerPort_);
    peerClient_ = peerPort_ = -1;
}

bool MidiPorts::Send(const std::vector<std::uint8_t>& bytes) {
    std::lock_guard guard(lock_);
    if (!seq_ || peerClient_ < 0 || bytes.empty()) return false;
    snd_midi_event_t* encoder = nullptr;
    if (snd_midi_event_new(bytes.size() + 16, &encoder) < 0) return false;
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    const long used = snd_midi_event_encode(encoder, bytes.data(), static_cast<long>(bytes.size()), &ev);
    snd_midi_event_free(encoder);
    // Bytes that do not complete a message leave the event type at NONE, and nothing is sent.
    if (used <= 0 || ev.type == SND_SEQ_EVENT_NONE) return false;
    snd_seq_ev_set_source(&ev, port_);
    // The event is addressed to the port's subscribers, which is how it reaches the peer without
    // naming it, and it bypasses the queues for immediate delivery.
    snd_seq_ev_set_subs(&ev);
    snd_seq_ev_set_direct(&ev);
    return snd_seq_event_output_direct(seq_, &ev) >= 0;
}

void MidiPorts::ReadLoop() {
    std::vector<pollfd> fds;
    {
        std::lock_guard guard(lock_);
        fds.resize(static_cast<std::size_t>(snd_seq_poll_descriptors_count(seq_, POLLIN)));
        snd_seq_poll_descriptors(seq_, fds.data(), static_cast<unsigned>(fds.size()), POLLIN);
    }
    snd_midi_event_t* decoder = nullptr;
    snd_midi_event_new(256, &decoder);
    // Turns running status off, so each decoded message keeps its status byte and can be read
    // alone: two note-ons in a row both begin with 90.
    snd_midi_event_no_status(decoder, 1);
    std::vector<std::uint8_t> sysex;
    while (!stop_) {
        // Waits without lock_, so other threads can list, connect or send meanwhile. The timeout
        // is there to look at stop_ again.
        if (poll(fds.data(), fds.size(), 100) <= 0) continue;
        for (;;) {
            std::vector<std::pair<std::string, std::string>> out;
            {
                std::lock_guard guard(lock_);
                snd_seq_event_t* ev = nullptr;
                if (snd_seq_event_input(seq_, &ev) < 0 || !ev) break;
                if (ev->type == SND_SEQ_EVENT_SYSEX) {
                    // A long message may come in pieces; it ends with F7.
                    const auto* p = static_cast<const std::uint8_t*>(ev->data.ext.ptr);
                    // F0 starts a new message and discards an unfinished one. Pieces F0 01 and 02
                    // F7 are joined and posted once as "F0 01 02 F7".
                    if (p && p[0] == 0xF0) sysex.clear();
                    if (p) sysex.insert(sysex.end(), p, p + ev->data.ext.len);
                    if (!sysex.empty() && sysex.back() == 0xF7) {
                        out.emplace_back("ReceiveBleSysEx", Hex(sysex.data(), sysex.size()));
                        sysex.clear();
                    }
                } else if (decoder) {
                    std::uint8_t bytes[16];
                    const long n = snd_midi_event_decode(decoder, bytes, sizeof bytes, ev);
                    if (n > 0) out.emplace_back("ReceiveBleMidi", Hex(bytes, static_cast<std::size_t>(n)));
                }
            }
            // Posted after lock_ is released, so the callback may call Send or Connect without
            // deadlocking.
            for (const auto& [method, text] : out) post_(method, text);
        }
    }
    if (decoder) snd_midi_event_free(decoder);
}

}  // namespace host::desktop
