/*
 * Exercises a peer's request and answer bookkeeping over an in-memory pair, with the clock driven
 * by hand. A request sent with a callback gets an id and stays pending until an answer frame names
 * that id or the clock passes its time-out; while disconnected it is refused without becoming
 * pending. Sent frames wait until Flush or Pump hands them to the other end, so a test decides
 * whether the answer or the time-out comes first. The tests share one process-wide timer, which
 * the fixture resets around them because expiry is checked at absolute ticks.
 */
#include "framework/messages/BasePeer.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/loop/STimer.hpp"
#include "framework/messages/Message.hpp"
#include "framework/packets/IntPairPacket.hpp"
#include "framework/packets/StringPairPacket.hpp"
#include "framework/wire/SerializationError.hpp"
#include "tests/framework/ByteFixtures.hpp"
#include "tests/framework/LogCapture.hpp"
#include "tests/framework/LoopbackPeer.hpp"

namespace zarvo {
namespace {

using test::Hex;
using test::LoopbackPeer;

// One run of a callback. The message is null for a request refused while disconnected, and where a
// test's own callback leaves it out; a time-out does carry a message.
struct Answer {
    ResponseStatus status;
    std::shared_ptr<IIncommingMessage> message;
};

class BasePeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests count ticks from 0, so a clock left running by an earlier test would shift
        // their expiry ticks.
        STimer::ResetForTests();
        std::tie(client, server) = LoopbackPeer::CreatePair();
    }
    void TearDown() override { STimer::ResetForTests(); }

    // Steps the timer in updates of 1.0 so that expiry is checked at the ticks in between, not in
    // one jump. A tick the clock has already reached does nothing.
    void AdvanceTo(std::int64_t tick) {
        while (STimer::CurrentTick() < tick) STimer::Instance().Update(1.0);
    }
    // The callback captures the fixture, so it may only run while the test is alive. Answers are
    // stored in the order the callbacks run.
    ResponseCallback Record() {
        return [this](ResponseStatus status, const std::shared_ptr<IIncommingMessage>& message) {
            answers.push_back({status, message});
        };
    }
    // The server answers every request with "pong".
    void ServerAnswersPong() {
        server->MessageReceived().Subscribe(
            [](std::shared_ptr<IIncommingMessage> m) { m->Respond("pong", ResponseStatus::Success); });
    }

    test::LogCapture logs;
    std::shared_ptr<LoopbackPeer> client, server;
    // A stored answer keeps its peer alive through its message, so the lifetime tests clear this
    // list before they expect the peer to be gone.
    std::vector<Answer> answers;
};

TEST_F(BasePeerTest, RequestIdsStartAtOnePerPeerAndAnswersReachTheirCallbacks) {
    ServerAnswersPong();
    EXPECT_EQ(client->SendMessage(1, "ping", Record()), 1);
    EXPECT_EQ(client->SendMessage(1, "ping", Record()), 2);
    // Both requests wait side by side: no frame has been delivered yet, so no answer can have come
    // back.
    EXPECT_EQ(client->PendingRequestCount(), 2u);

    LoopbackPeer::Pump(*client, *server);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].status, ResponseStatus::Success);
    EXPECT_EQ(answers[0].message->AsString(), "pong");
    EXPECT_EQ(answers[0].message->Peer(), client);
    EXPECT_EQ(client->PendingRequestCount(), 0u);
    EXPECT_EQ(STimer::Instance().OnTick.Count(), 0u);  // nothing pending: not listening

    EXPECT_EQ(LoopbackPeer::CreatePair().first->SendMessage(1, Record()), 1);  // ids are per peer
}

// Sent at tick 100 with time-out 60, the request is still open at tick 160 and ends at 100 + 60 +
// 1 = 161.
TEST_F(BasePeerTest, RequestExpiresOnTickKPlusTPlusOneWithTheTimeOutAnswer) {
    AdvanceTo(100);
    client->SendMessage(1, "x", Record(), 60);
    AdvanceTo(160);
    EXPECT_TRUE(answers.empty());
    AdvanceTo(161);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, ResponseStatus::Timeout);
    EXPECT_EQ(answers[0].message->AsString(), "Time out");
    // No frame came in: the client makes this answer itself, with op code -1 and a text body, so a
    // callback can read it like a received one.
    EXPECT_EQ(answers[0].message->OpCode(), -1);
    EXPECT_EQ(answers[0].message->Status(), ResponseStatus::Timeout);
    EXPECT_EQ(answers[0].message->Peer(), client);

    client->SendMessage(1, "x", Record(), 0);  // time-out 0: the next tick
    AdvanceTo(162);
    EXPECT_EQ(answers.size(), 2u);
}

// No time-out is passed and the clock starts at 0: silence through tick 60, the answer at tick 61.
TEST_F(BasePeerTest, DefaultTimeOutIsSixtySeconds) {
    client->SendMessage(1, "x", Record());
    AdvanceTo(60);
    EXPECT_TRUE(answers.empty());
    AdvanceTo(61);
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(BasePeerTest, AnAnswerAfterTheTimeOutIsIgnored) {
    // Holding on to the request lets the server answer it after the client has given up.
    std::shared_ptr<IIncommingMessage> held;
    server->MessageReceived().Subscribe([&](std::shared_ptr<IIncommingMessage> m) { held = m; });
    int ordinary = 0;
    client->MessageReceived().Subscribe([&](std::shared_ptr<IIncommingMessage>) { ++ordinary; });
    client->SendMessage(1, "x", Record(), 2);
    // Delivers the request now, so that held is set before the clock moves. With time-out 2 from
    // tick 0 the request ends at tick 3.
    client->Flush();
    AdvanceTo(3);
    ASSERT_EQ(answers.size(), 1u);
    held->Respond("late", ResponseStatus::Success);
    server->Flush();
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, ResponseStatus::Timeout);
    // A late answer matches no pending request, and it must not fall through to the ordinary
    // message event either.
    EXPECT_EQ(ordinary, 0);
}

TEST_F(BasePeerTest, ARequestWhileDisconnectedGetsNotConnectedAtOnceAndSendsNothing) {
    client->SetConnected(false);
    // -1 takes the place of a request id, and the callback has already run, with a null message,
    // by the time SendMessage returns.
    EXPECT_EQ(client->SendMessage(1, "x", Record()), -1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, ResponseStatus::NotConnected);
    EXPECT_EQ(answers[0].message, nullptr);
    EXPECT_TRUE(client->sentFrames.empty());
    EXPECT_EQ(client->PendingRequestCount(), 0u);

    client->SendMessage(1, "x");  // no callback: left to the transport
    EXPECT_EQ(client->sentFrames.size(), 1u);
}

// The response id decides: 1 matches the pending request, the first of this fresh peer, so the
// frame completes it. The request id 9 stays readable as AckResponseId.
TEST_F(BasePeerTest, AFrameCarryingBothIdsIsAnAnswer) {
    client->SendMessage(1, Record());
    int ordinary = 0;
    client->MessageReceived().Subscribe([&](std::shared_ptr<IIncommingMessage>) { ++ordinary; });
    // flags 3: request id 9, response id 1, status Success
    client->HandleDataReceived(Hex("03 00 01 00 00 00 00 00 00 00 09 00 00 00 01 01"));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].message->AckResponseId(), 9);
    EXPECT_EQ(ordinary, 0);
    // An answer to a request never made is dropped, not passed on as a message.
    client->HandleDataReceived(Hex("02 00 01 00 00 00 00 00 00 00 2A 01"));
    // That frame named request 2A, which is 42, while this peer has only given out id 1.
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(ordinary, 0);
}

// The first frame announces 9 data bytes but carries 1, so parsing fails. The second parses, but
// AsInt throws inside the handler on its 2-byte body; the peer catches that and logs it with the
// op code. The third delivers 2A, which is 42, showing that the subscription survived both
// failures.
TEST_F(BasePeerTest, MalformedFramesAndBodiesAreLoggedAndThePeerStaysUsable) {
    std::vector<std::int32_t> ints;
    server->MessageReceived().Subscribe([&](std::shared_ptr<IIncommingMessage> m) { ints.push_back(m->AsInt()); });
    server->HandleDataReceived(Hex("00 00 05 00 00 00 09 01"));     // length beyond the frame
    server->HandleDataReceived(Hex("00 00 05 00 00 00 02 01 02"));  // body too short for AsInt
    server->HandleDataReceived(Hex("00 00 05 00 00 00 04 00 00 00 2A"));
    EXPECT_EQ(ints, std::vector<std::int32_t>{42});
    const auto errors = logs.Messages("Logs", LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0],
              "WS Failed parsing an incoming message data length 9 exceeds the 1 bytes that follow the header");
    EXPECT_EQ(errors[1], "Failed reading a message with op code 5: Message data holds 2 bytes, too few for an integer");
}

// In both halves a callback registers a new request while the peer is still busy ending the old
// one, so the pending requests must tolerate being added to at that moment.
TEST_F(BasePeerTest, CallbacksMaySendOnTheSamePeer) {
    ServerAnswersPong();
    // An answer callback and a time-out callback that both send again on the client.
    client->SendMessage(1, "first", [&](ResponseStatus status, const std::shared_ptr<IIncommingMessage>&) {
        answers.push_back({status, nullptr});
        client->SendMessage(2, "second", Record());
    });
    // The answer to "first" triggers "second", whose own answer also arrives within this one Pump
    // call.
    LoopbackPeer::Pump(*client, *server);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].status, ResponseStatus::Success);

    // Sent at tick 0 with time-out 0, this ends at tick 1. Its callback then sends with time-out
    // 1, which ends at 1 + 1 + 1 = 3.
    client->SendMessage(
        3, "x",
        [&](ResponseStatus status, const std::shared_ptr<IIncommingMessage>&) {
            answers.push_back({status, nullptr});
            client->SendMessage(4, "x", Record(), 1);  // never delivered: times out two ticks later
        },
        0);
    AdvanceTo(1);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2].status, ResponseStatus::Timeout);
    AdvanceTo(3);
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[3].status, ResponseStatus::Timeout);
}

// After the answer the peer no longer listens to the timer, so the fixture's pointer is the last
// one and resetting it frees the peer.
TEST_F(BasePeerTest, APeerWithNothingPendingIsReleasedOnceItsOwnersLetGo) {
    ServerAnswersPong();
    client->SendMessage(1, Record());
    LoopbackPeer::Pump(*client, *server);  // answered: nothing pending any more
    answers.clear();                       // the answer referred to the peer
    std::weak_ptr<LoopbackPeer> weak = client;
    client->Disconnect("bye");
    client.reset();
    EXPECT_TRUE(weak.expired());
}

// The request, sent at tick 0 with time-out 5, ends at tick 6 although both fixture pointers are
// gone, so its callback still runs. Ownership moves in steps: the pending request holds the peer
// until the time-out, then the stored answer does until it is cleared.
TEST_F(BasePeerTest, ADroppedPeerStillEndsItsPendingRequestsWithTheTimeOut) {
    client->SendMessage(1, "x", Record(), 5);
    std::weak_ptr<LoopbackPeer> weak = client;
    client->Disconnect("bye");
    client.reset();
    server.reset();
    EXPECT_FALSE(weak.expired());  // the pending request holds it
    AdvanceTo(6);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, ResponseStatus::Timeout);
    EXPECT_EQ(answers[0].message->Peer(), weak.lock());
    answers.clear();  // the time-out answer referred to the peer
    EXPECT_TRUE(weak.expired());
}

// An id is handed out when Id() is first called, not at construction: second is asked first and
// gets the lower number. The test takes a new pair so that neither end has been asked before.
TEST_F(BasePeerTest, IdsFollowTheOrderOfFirstReading) {
    auto [first, second] = LoopbackPeer::CreatePair();
    const auto secondId = second->Id();
    const auto firstId = first->Id();
    EXPECT_EQ(firstId, secondId + 1);
    EXPECT_EQ(second->Id(), secondId);  // stable
}

TEST_F(BasePeerTest, DisconnectionIsRaisedWithThePeer) {
    std::vector<std::shared_ptr<IPeer>> gone;
    server->Disconnected().Subscribe([&](std::shared_ptr<IPeer> p) { gone.push_back(p); });
    // Closing one end raises the event on the other, with that other end, not the one that closed,
    // as the argument.
    client->Disconnect("bye");
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0], server);
}

// A missing property yields an empty std::any or the given default, and setting a key again
// replaces its value. Extensions are kept one per type: the second Account replaces the first,
// which lives on only through the pointer returned to the caller.
TEST_F(BasePeerTest, PropertiesAndExtensions) {
    EXPECT_FALSE(client->GetProperty(1001).has_value());
    EXPECT_EQ(std::any_cast<int>(client->GetProperty(1001, 5)), 5);
    // The std::string is spelled out because any_cast needs the exact stored type; a bare literal
    // would be held as const char*.
    client->SetProperty(1001, std::string("access"));
    client->SetProperty(1001, std::string("replaced"));
    EXPECT_EQ(std::any_cast<std::string>(client->GetProperty(1001)), "replaced");

    struct Account {
        std::string name;
    };
    EXPECT_FALSE(client->HasExtension<Account>());
    EXPECT_EQ(client->GetExtension<Account>(), nullptr);
    auto first = client->AddExtension(std::make_shared<Account>(Account{"a"}));
    client->AddExtension(std::make_shared<Account>(Account{"b"}));
    EXPECT_TRUE(client->HasExtension<Account>());
    EXPECT_EQ(client->GetExtension<Account>()->name, "b");
    EXPECT_EQ(first->name, "a");
}

// A send that names no delivery method goes out as Reliable, with or without a callback.
TEST_F(BasePeerTest, SendingFormsChooseTheDeliveryMethod) {
    IntPairPacket pair;
    client->SendMessage(1, pair, DeliveryMethod::Unreliable);
    client->SendMessage(1, pair);
    client->SendMessage(1, pair, Record());
    client->SendMessage(1, std::int32_t{5}, Record(), 3);
    Message own(2);
    client->SendMessage(own, DeliveryMethod::ReliableSequenced);
    EXPECT_EQ(client->sentMethods, (std::vector<DeliveryMethod>{DeliveryMethod::Unreliable, DeliveryMethod::Reliable,
                                                                DeliveryMethod::Reliable, DeliveryMethod::Reliable,
                                                                DeliveryMethod::ReliableSequenced}));
    // Flag 01, op code 1, length 4, the value 5, then request id 2: the third send took id 1, and
    // sends without a callback take none.
    EXPECT_EQ(test::ToHex(client->sentFrames[3]), "01 00 01 00 00 00 04 00 00 00 05 00 00 00 02");
}

// The packet is written before the request is registered. In the reverse order a request would
// stay pending for a frame that was not sent. The callback does not run either, so the exception
// is the caller's only report.
TEST_F(BasePeerTest, APacketThatCannotBeWrittenIsRefusedBeforeAnythingIsRegisteredOrSent) {
    StringPairPacket pair;
    pair.A = std::string(40000, 'x');
    EXPECT_THROW(client->SendMessage(1, pair, Record()), SerializationError);
    EXPECT_THROW(client->SendMessage(1, pair), SerializationError);
    EXPECT_EQ(client->PendingRequestCount(), 0u);
    EXPECT_TRUE(client->sentFrames.empty());
    EXPECT_TRUE(answers.empty());
}

}  // namespace
}  // namespace zarvo
