#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct _snd_seq snd_seq_t;

namespace host::desktop {

// ALSA's own messages (it prints them on standard error) go to the log's debug lines.
void RouteAlsaMessagesToLog();

// MIDI keyboards through the ALSA sequencer: lists the ports, subscribes to one both ways, passes its
// input on and sends messages to it. Input is reported through `post(method, text)` from its own thread:
// "ReceiveBleSysEx" with the bytes as hexadecimal text, "ReceiveBleMidi" for any other message.
class MidiPorts {
public:
    struct Port {
        std::string name;
        std::string address;  // "client:port"
        std::string entry() const { return name + "$" + address; }
    };
    using Post = std::function<void(const std::string& method, const std::string& text)>;

    explicit MidiPorts(Post post) : post_(std::move(post)) {}
    ~MidiPorts();
    MidiPorts(const MidiPorts&) = delete;
    MidiPorts& operator=(const MidiPorts&) = delete;

    // Opens the sequencer once; false when there is none (why in `error`).
    bool Open(std::string* error = nullptr);
    bool isOpen() const { return seq_ != nullptr; }

    std::vector<Port> List();
    // Subscribes to a port both ways (dropping the previous one); the port's entry or nullopt.
    bool Connect(const std::string& address, Port* connected = nullptr);
    void Disconnect();
    // One MIDI message to the connected port.
    bool Send(const std::vector<std::uint8_t>& bytes);

    // "F0 12 34" for those bytes.
    static std::string Hex(const std::uint8_t* bytes, std::size_t count);

private:
    void ReadLoop();

    Post post_;
    std::mutex lock_;
    snd_seq_t* seq_ = nullptr;
    int client_ = -1;
    int port_ = -1;
    int peerClient_ = -1, peerPort_ = -1;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

}  // namespace host::desktop
