/*
 * Drives the service client against a simulated network and a simulated background queue, both of
 * which advance only when a test calls deliver(). A request returns a completion at once; the
 * reply arrives through the network, may pass through the background for file reading, multipart
 * building or decoding, and ends as an outcome with an error text. Tests that care about timing
 * call the two deliver steps themselves, while the others let finish() pump them. Replies must be
 * registered for an address before the delivery that needs them, and delayed ones also wait for
 * the shared clock.
 */
#include "core/service_client.h"

#include <gtest/gtest.h>

#include "core/form_encoding.h"
#include "core/tls_trust.h"
#include "runtime/sim/sim_background.h"
#include "runtime/sim/sim_http.h"
#include "test_images.h"
#include "test_support.h"

namespace rehearse {
namespace {

using test::LogCapture;
using test::TempFolder;

Bytes asBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Decodes the fake format "MP3:" + anything into a one-sample clip; "MP3-LONG:" is refused with
// a reason.
AudioClipPtr fakeMp3Decoder(const Bytes& body, const std::string& url, std::string& error) {
  // "MP3-LONG:" does not start with "MP3:", since its fourth character is a dash, so it sets a
  // reason and then still falls into the null return. Other unknown data returns null with no
  // reason, and the client supplies its own.
  std::string text(body.begin(), body.end());
  if (text.starts_with("MP3-LONG:")) error = "too long";
  if (!text.starts_with("MP3:")) return nullptr;
  auto clip = std::make_shared<AudioClip>();
  clip->name = url;
  clip->samples = {0.5f};
  return clip;
}

class ServiceClientTest : public testing::Test {
 protected:
  // The order of these members matters: the network keeps a pointer to the clock, and the client
  // is built from the network, the background and the folder, so it comes last and is destroyed
  // first.
  double clock = 0;
  SimHttp http{&clock};
  SimBackground background;
  TempFolder data;
  ServiceClient client{http, background, ServiceConfig{}, data.path(), fakeMp3Decoder};

  // The reply, with the work before it (a file read, a multipart body) and after it (decoding)
  // that runs in the background, delivered as the frame loop would.
  Reply finish(Completion<Reply> done) {
    // A multipart post shows why one round is not enough: the first round finds nothing to deliver
    // and builds the body in the background, and the second delivers the reply. The fixed bound
    // makes a request that never completes fail the test instead of hanging it.
    for (int round = 0; round < 3 && !done.done(); ++round) {
      http.deliver();
      background.deliver();
    }
    EXPECT_TRUE(done.done());
    // An unfinished request has already been reported above; the empty reply lets the caller's
    // remaining checks run without reading a value that does not exist.
    return done.done() ? done.value() : Reply{};
  }
};

enum class Kind { text, file, image, audio };

// Lets one parameterized test cover all four kinds of GET. The body file matters only to
// Kind::file, so callers may pass it regardless of the kind.
Completion<Reply> getOfKind(ServiceClient& client, Kind kind, const std::string& url,
                            const std::filesystem::path& bodyFile = {}) {
  switch (kind) {
    case Kind::text: return client.getText(url);
    case Kind::file: return client.getFile(url, bodyFile);
    case Kind::image: return client.getImage(url);
    case Kind::audio: return client.getAudio(url);
  }
  // Each enumerator returns inside the switch; this line only gives the function a result for a
  // value outside the enumeration.
  return {};
}

struct OutcomeCase {
  const char* name;
  Kind kind;
  SimReply reply;
  RequestOutcome outcome;
  const char* errorText;
};

void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.name; }

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second testing::Test base.
class Outcome : public ServiceClientTest, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(Outcome, IsClassifiedWithTheClientsErrorText) {
  const auto& c = GetParam();
  const std::string url = "https://s/thing";
  http.reply(url, c.reply);
  Reply reply = finish(getOfKind(client, c.kind, url, data / "download.part"));
  EXPECT_EQ(reply.outcome, c.outcome);
  EXPECT_EQ(reply.url, url);
  EXPECT_EQ(reply.errorText, c.errorText);
  // A texture must be present exactly when a picture request succeeded, and absent for other kinds
  // and for failures. The next check states the same for clips.
  EXPECT_EQ(reply.texture != nullptr, c.kind == Kind::image && c.outcome == RequestOutcome::success);
  EXPECT_EQ(reply.clip != nullptr, c.kind == Kind::audio && c.outcome == RequestOutcome::success);
}

// Status 399 counts as success, so HTTP errors begin above it, and a picture with status 404 stays
// an HTTP error instead of becoming a decoding failure. The 64 x 64 header is recognized as a
// picture and lies within the size limits, so it fails only in the decoder and gets the message
// without the hint about PNG or JPEG. The last two audio cases differ in whether the decoder gave
// a reason, which then replaces "MP3 expected".
INSTANTIATE_TEST_SUITE_P(
    Cases, Outcome,
    testing::Values(
        OutcomeCase{"ConnectionFailure", Kind::text, SimReply::connectionFailure("Host not found"),
                    RequestOutcome::connectionFailure, "Host not found"},
        OutcomeCase{"Status200", Kind::text, SimReply::ok("{}"), RequestOutcome::success, ""},
        OutcomeCase{"Status404", Kind::text, SimReply::withStatus(404, "gone"), RequestOutcome::httpError,
                    "HTTP/1.1 404"},
        OutcomeCase{"Status500", Kind::text, SimReply::withStatus(500, "{}"), RequestOutcome::httpError,
                    "HTTP/1.1 500"},
        OutcomeCase{"Status399", Kind::file, SimReply::withStatus(399, "x"), RequestOutcome::success, ""},
        OutcomeCase{"ImageDecodes", Kind::image, SimReply::bytes(test::samplePng()), RequestOutcome::success, ""},
        OutcomeCase{"ImageDoesNotDecode", Kind::image, SimReply::ok("<html>sorry</html>"),
                    RequestOutcome::dataProcessingFailure,
                    "Cannot decode the picture from https://s/thing (PNG or JPEG expected)"},
        OutcomeCase{"ImageHeaderWithoutPixels", Kind::image, SimReply::bytes(test::pngDeclaring(64, 64)),
                    RequestOutcome::dataProcessingFailure, "Cannot decode the picture from https://s/thing"},
        OutcomeCase{"ImageWithErrorStatus", Kind::image, SimReply::withStatus(404, ""), RequestOutcome::httpError,
                    "HTTP/1.1 404"},
        OutcomeCase{"AudioDecodes", Kind::audio, SimReply::ok("MP3:frames"), RequestOutcome::success, ""},
        OutcomeCase{"AudioDoesNotDecode", Kind::audio, SimReply::ok("RIFF...."),
                    RequestOutcome::dataProcessingFailure, "Cannot decode the audio from https://s/thing (MP3 expected)"},
        OutcomeCase{"AudioRefusedWithAReason", Kind::audio, SimReply::ok("MP3-LONG:frames"),
                    RequestOutcome::dataProcessingFailure, "Cannot decode the audio from https://s/thing (too long)"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedPicture {
  const char* name;
  Bytes body;
  // The dimensions as they must appear in the error text, such as "4097 x 10".
  const char* size;
};

void PrintTo(const RefusedPicture& c, std::ostream* out) { *out << c.name; }

class PictureBeyondTheLimits : public ServiceClientTest, public testing::WithParamInterface<RefusedPicture> {};

// Refused on its header in the frame the reply arrives, with nothing handed to the background.
TEST_P(PictureBeyondTheLimits, IsRefusedWithoutDecodingNamingAddressAndSize) {
  const auto& c = GetParam();
  http.reply("https://s/avatar.png", SimReply::bytes(c.body));
  auto done = client.getImage("https://s/avatar.png");
  // Only the network is delivered here, so the completion can be done on the next line only if the
  // refusal needed no background step.
  http.deliver();
  ASSERT_TRUE(done.done());
  EXPECT_EQ(background.pending(), 0u);
  const Reply& reply = done.value();
  EXPECT_EQ(reply.outcome, RequestOutcome::dataProcessingFailure);
  EXPECT_FALSE(reply.texture);
  EXPECT_EQ(reply.errorText, std::string("The picture from https://s/avatar.png declares ") + c.size +
                                 " pixels, more than the 4096 x 4096 allowed; not decoded");
}

// The limit applies to each side as well as to the area: 4097 x 10 is just 40,970 pixels, far
// below the 16,777,216 of 4096 x 4096, and is refused for its width. The first and last cases
// exceed the area too, with 256,000,000 and 20,000,000 pixels. The bodies only declare these sizes
// in their headers, so the tests need no memory for the pixels.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureBeyondTheLimits,
    testing::Values(RefusedPicture{"Bomb", test::pngDeclaring(16000, 16000), "16000 x 16000"},
                    RefusedPicture{"TooWide", test::pngDeclaring(4097, 10), "4097 x 10"},
                    RefusedPicture{"TooManyPixels", test::jpegDeclaring(5000, 4000), "5000 x 4000"}),
    [](const auto& info) { return std::string(info.param.name); });

// The largest picture allowed is decoded away from the frame and reaches the step later.
TEST_F(ServiceClientTest, APictureWithinTheLimitsArrivesAFrameAfterItsReply) {
  // Exactly 4096 on both sides, which shows that the limit itself is still allowed.
  http.reply("https://s/slide.png", SimReply::bytes(test::plainPng(4096, 4096)));
  auto done = client.getImage("https://s/slide.png");
  http.deliver();
  // The reply has arrived but only queued the decoding, so the frame that delivered it does not
  // pay for it.
  EXPECT_FALSE(done.done());
  EXPECT_EQ(background.pending(), 1u);
  background.deliver();
  ASSERT_TRUE(done.done());
  EXPECT_EQ(done.value().outcome, RequestOutcome::success);
  ASSERT_TRUE(done.value().texture);
  EXPECT_EQ(done.value().texture->width, 4096);
  EXPECT_EQ(done.value().texture->source, "https://s/slide.png");
}

struct SizeLimitCase {
  const char* name;
  Kind kind;
  // In bytes; the test turns it into megabytes for the message.
  std::size_t limit;
};

void PrintTo(const SizeLimitCase& c, std::ostream* out) { *out << c.name; }

class ReplyLimit : public ServiceClientTest, public testing::WithParamInterface<SizeLimitCase> {};

// Each kind of request carries its own limit to the runtime; a reply past it is a failure that
// names the address and the limit, and no flow reads its body.
TEST_P(ReplyLimit, APastTheLimitReplyIsStoppedAndFails) {
  const auto& c = GetParam();
  const std::string url = "https://s/big";
  // One byte over the limit is the smallest reply that must be stopped.
  http.reply(url, SimReply::bytes(Bytes(c.limit + 1, 'x')));
  Reply reply = finish(getOfKind(client, c.kind, url, data / "download.part"));
  // The limit has to travel with the request, since only the HTTP layer can stop a transfer before
  // the whole body has arrived.
  EXPECT_EQ(http.requests().at(0).request.maxReplyBytes, c.limit);
  EXPECT_EQ(reply.outcome, RequestOutcome::connectionFailure);
  EXPECT_TRUE(reply.body.empty());
  // Shifting right by 20 divides by 1,048,576, so the document limit of 8,388,608 bytes is written
  // as 8 MB.
  EXPECT_EQ(reply.errorText, "The reply from https://s/big is larger than the " +
                                 std::to_string(c.limit >> 20) + " MB allowed; the transfer was stopped");
}

// The limits grow with the expected content: 8 MB for documents, 32 for pictures, 128 for audio
// and 256 for downloads to a file.
INSTANTIATE_TEST_SUITE_P(Cases, ReplyLimit,
                         testing::Values(SizeLimitCase{"Document", Kind::text, 8 << 20},
                                         SizeLimitCase{"Picture", Kind::image, 32 << 20},
                                         SizeLimitCase{"Audio", Kind::audio, 128 << 20},
                                         SizeLimitCase{"Download", Kind::file, 256 << 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceClientTest, AFormReplyPastTheDocumentLimitIsStopped) {
  // 9 MB is over the 8 MB limit, and the same address later answers with exactly 8 MB, which must
  // pass. A body of spaces is enough because only its length matters here.
  http.reply("https://s/api/profile.php", SimReply::bytes(Bytes(9 << 20, ' ')));
  Reply reply = finish(client.postForm("https://s/api/profile.php", {{"token", "t"}}));
  EXPECT_EQ(http.requests().at(0).request.maxReplyBytes, std::size_t(8) << 20);
  EXPECT_TRUE(formPostFailed(reply));
  http.reply("https://s/api/profile.php", SimReply::bytes(Bytes(8 << 20, ' ')));
  EXPECT_FALSE(formPostFailed(finish(client.postForm("https://s/api/profile.php", {{"token", "t"}}))));
}

// A download is never held whole: its body goes to its file, from the network or a local file.
TEST_F(ServiceClientTest, AFileGetWritesTheBodyToItsFileAndKeepsNoneOfIt) {
  test::writeFile(data / "recording.mp3", "MP3:mine");
  http.reply("https://s/guide.pdf", SimReply::ok("%PDF-1.4"));
  // Both rounds write to the same download.part, first from the network and then from the local
  // file, so the second must replace what the first left.
  for (std::string url : {std::string("https://s/guide.pdf"), "file://" + (data / "recording.mp3").string()}) {
    Reply reply = finish(client.getFile(url, data / "download.part"));
    EXPECT_EQ(reply.outcome, RequestOutcome::success) << url << ": " << reply.errorText;
    EXPECT_TRUE(reply.body.empty()) << url;
  }
  // Only the https address becomes a network request, and it carries the target path so that the
  // body can go to disk as it arrives.
  EXPECT_EQ(http.requests().at(0).request.bodyFile, data / "download.part");
  // Holds the local file's text because that round ran last.
  EXPECT_EQ(test::readFile(data / "download.part"), "MP3:mine");
  // The parent folder does not exist, so the target cannot be created. The failure has to surface
  // as a connection failure, the one outcome that bytesGetFailed reports.
  Reply unwritable = finish(client.getFile("https://s/guide.pdf", data / "no-such-folder" / "download.part"));
  EXPECT_TRUE(bytesGetFailed(unwritable));
  EXPECT_NE(unwritable.errorText.find("Cannot write"), std::string::npos) << unwritable.errorText;
}

TEST_F(ServiceClientTest, ALocalFilePastTheLimitIsNotRead) {
  // The comma operator writes the file first and then yields its path to resize_file, which
  // extends it with zeros to 134,217,729 bytes, one more than 128 MB. The test thus gets a large
  // file without holding its contents in memory.
  std::filesystem::resize_file((test::writeFile(data / "big.mp3", "MP3:"), data / "big.mp3"), (128 << 20) + 1);
  Reply reply = finish(client.getAudio("file://" + (data / "big.mp3").string()));
  EXPECT_EQ(reply.outcome, RequestOutcome::connectionFailure);
  EXPECT_NE(reply.errorText.find("larger than the 128 MB allowed"), std::string::npos);
}

TEST_F(ServiceClientTest, ErrorStatusKeepsTheBodyForFlowsThatReadIt) {
  http.reply("https://s/api/login.php", SimReply::withStatus(500, R"({"status_message":"Server busy"})"));
  Reply reply = finish(client.postForm("https://s/api/login.php", {{"email", "a"}}));
  EXPECT_EQ(reply.outcome, RequestOutcome::httpError);
  EXPECT_EQ(reply.status, 500);
  EXPECT_EQ(reply.text(), R"({"status_message":"Server busy"})");
  // A form post counts as failed only when the connection failed, so after a status 500 the flow
  // goes on to read status_message from the body.
  EXPECT_FALSE(formPostFailed(reply));
}

TEST_F(ServiceClientTest, MissingErrorTextIsSupplied) {
  // Left at its defaults, the response stands for a request that got no reply and no reason, so
  // the text has to be made from the address.
  HttpResponse none;
  EXPECT_EQ(classify("https://s/x", none).errorText, "No reply from https://s/x");
  HttpResponse status;
  status.replied = true;
  // With a reply but no error text from the HTTP layer, the message falls back to the bare number,
  // without the "HTTP/1.1" seen in the simulated replies.
  status.status = 503;
  EXPECT_EQ(classify("https://s/x", status).errorText, "HTTP 503");
}

TEST_F(ServiceClientTest, AudioWithoutADecoderIsADataProcessingFailure) {
  // The decoder argument is left out, so the reply itself arrives normally and the failure arises
  // only when it should be decoded.
  ServiceClient bare(http, background, ServiceConfig{}, data.path());
  http.reply("https://s/a.mp3", SimReply::ok("MP3:frames"));
  Reply reply = finish(bare.getAudio("https://s/a.mp3"));
  EXPECT_EQ(reply.outcome, RequestOutcome::dataProcessingFailure);
  EXPECT_EQ(reply.errorText, "No MP3 decoder for https://s/a.mp3");
}

// The outcome test of every flow kind, against every outcome.
struct TestCase {
  const char* name;
  bool (*failed)(const Reply&);
  // The expected answer of the predicate for each outcome, true meaning that the flow treats it as
  // a failure.
  bool onConnectionFailure, onHttpError, onDataProcessingFailure, onSuccess;
};

void PrintTo(const TestCase& c, std::ostream* out) { *out << c.name; }

class FlowOutcomeTest : public testing::TestWithParam<TestCase> {};

TEST_P(FlowOutcomeTest, TreatsExactlyItsOutcomesAsFailure) {
  // Sets nothing but the outcome, so the predicates are judged on that alone and not on a status
  // or body.
  auto with = [](RequestOutcome outcome) {
    Reply reply;
    reply.outcome = outcome;
    return reply;
  };
  const auto& c = GetParam();
  EXPECT_EQ(c.failed(with(RequestOutcome::connectionFailure)), c.onConnectionFailure);
  EXPECT_EQ(c.failed(with(RequestOutcome::httpError)), c.onHttpError);
  EXPECT_EQ(c.failed(with(RequestOutcome::dataProcessingFailure)), c.onDataProcessingFailure);
  EXPECT_EQ(c.failed(with(RequestOutcome::success)), c.onSuccess);
}

// FormPost and BytesGet fail only without a connection, so their flows still see replies with an
// error status. DocumentGet also fails on an HTTP error, while AudioGet and ImageGet add decoding
// failures because they need a usable clip or picture. SpeakingUpload is false in all four
// columns, so that flow goes on whatever the outcome.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlowOutcomeTest,
    testing::Values(TestCase{"FormPost", formPostFailed, true, false, false, false},
                    TestCase{"BytesGet", bytesGetFailed, true, false, false, false},
                    TestCase{"AudioGet", audioGetFailed, true, true, true, false},
                    TestCase{"SpeakingUpload", speakingUploadFailed, false, false, false, false},
                    TestCase{"DocumentGet", documentGetFailed, true, true, false, false},
                    TestCase{"ImageGet", imageGetFailed, true, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceClientTest, FormPostIsUrlEncodedInTheCallersOrder) {
  http.reply("https://s/api/profile.php", SimReply::ok("{}"));
  // The space and the ampersand are the cases to encode: "t k" becomes t+k and "d&1" becomes
  // d%261, so that the ampersand does not start a new field.
  std::vector<FormField> fields{{"token", "t k"}, {"deviceid", "d&1"}, {"userid", "42"}};
  finish(client.postForm("https://s/api/profile.php", fields));
  ASSERT_EQ(http.requests().size(), 1u);
  const HttpRequest& sent = http.requests()[0].request;
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(std::string(sent.body.begin(), sent.body.end()), "token=t+k&deviceid=d%261&userid=42");
  // The request also keeps the fields unencoded, in the same order as they were passed.
  EXPECT_EQ(sent.fields, fields);
  EXPECT_FALSE(sent.file);
}

TEST_F(ServiceClientTest, FormPostWithAFileIsMultipart) {
  http.reply("https://s/api/upload_audio.php", SimReply::ok("{}"));
  FilePart audio{"audio", "presentation0.mp3", asBytes("MP3:frames")};
  auto done = client.postForm("https://s/api/upload_audio.php", {{"vrmode", "no"}}, audio);
  // This delivery comes before any background step, so it proves that the request was not sent
  // straight from postForm.
  http.deliver();
  EXPECT_TRUE(http.requests().empty()) << "a recording's body is made in the background first";
  finish(done);
  const HttpRequest& sent = http.requests().at(0).request;
  const std::string prefix = "multipart/form-data; boundary=";
  // Searching backwards from position 0 can match only at the start, so this is a starts-with
  // test. The rest of the header after the prefix is the boundary, which the body's first line
  // must repeat after two dashes.
  ASSERT_EQ(sent.contentType.rfind(prefix, 0), 0u);
  std::string body(sent.body.begin(), sent.body.end());
  EXPECT_EQ(body.rfind("--" + sent.contentType.substr(prefix.size()) + "\r\n", 0), 0u);
  // The empty line ends the part's headers and the line break after the data belongs to the
  // multipart format, so the file's bytes must stand between them unchanged.
  EXPECT_NE(body.find("Content-Type: application/octet-stream\r\n\r\nMP3:frames\r\n"), std::string::npos);
  EXPECT_EQ(sent.file, audio);
}

// Forms carry credentials and stay with their origin; documents and media may live elsewhere,
// so a GET follows a redirect wherever it leads.
TEST_F(ServiceClientTest, OnlyAFormPostIsKeptFromRedirectsToAnotherOrigin) {
  // Status 307 tells a client to repeat the same method and body, so following it would send the
  // password to the other host. The 302 below concerns a GET, which has no form to give away.
  http.reply("https://s/api/login.php", SimReply::redirect(307, "https://elsewhere/collect"));
  http.reply("https://s/doc.json", SimReply::redirect(302, "https://cdn.elsewhere/doc.json"));
  http.reply("https://elsewhere/collect", SimReply::ok(R"({"status_message":"ok"})"));
  http.reply("https://cdn.elsewhere/doc.json", SimReply::ok("{}"));

  Reply form = finish(client.postForm("https://s/api/login.php", {{"pw", "secret"}}));
  EXPECT_EQ(form.outcome, RequestOutcome::connectionFailure);
  // An origin is scheme, host and port, so the message writes out 443, the default for https, even
  // though neither address names it.
  EXPECT_EQ(form.errorText, "Redirect refused: a form sent to https://s:443 is not sent on to https://elsewhere:443");
  // Besides the reported failure, no request may have reached the other host, where a reply was
  // registered and would have been served.
  EXPECT_TRUE(http.requestsTo("https://elsewhere/collect").empty());

  Reply document = finish(client.getText("https://s/doc.json"));
  EXPECT_EQ(document.outcome, RequestOutcome::success);
  EXPECT_EQ(document.text(), "{}");
}

TEST_F(ServiceClientTest, RequestsRunIndependently) {
  // The second argument is the delay on the simulated clock, so the request started first is due
  // last, at 2.0 against 1.0.
  http.reply("https://s/a", SimReply::ok("A", 2.0));
  http.reply("https://s/b", SimReply::ok("B", 1.0));
  auto a = client.getText("https://s/a");
  auto b = client.getText("https://s/b");
  clock = 1.0;
  http.deliver();
  EXPECT_FALSE(a.done());
  ASSERT_TRUE(b.done());
  EXPECT_EQ(b.value().text(), "B");
  clock = 2.0;
  http.deliver();
  ASSERT_TRUE(a.done());
  EXPECT_EQ(a.value().text(), "A");
}

TEST_F(ServiceClientTest, ReplyAfterTheClientIsGoneHarmsNothing) {
  http.reply("https://s/a.mp3", SimReply::ok("MP3:x", 1.0));
  // Declared outside the inner block so that it outlives the client that produced it.
  Completion<Reply> done;
  {
    ServiceClient shortLived(http, background, ServiceConfig{}, data.path(), fakeMp3Decoder);
    done = shortLived.getAudio("https://s/a.mp3");
  }
  // The client is already destroyed when the reply arrives and the decoding runs, so neither step
  // may refer to it; the clip shows that the decoder remained usable.
  clock = 1.0;
  http.deliver();
  background.deliver();
  ASSERT_TRUE(done.done());
  EXPECT_TRUE(done.value().clip);
}

TEST_F(ServiceClientTest, LocalFileInTheDataFolderIsReadWithoutTheNetwork) {
  test::writeFile(data / "presentation0.mp3", "MP3:recorded");
  auto audio = client.getAudio("file://" + data.path().string() + "/presentation0.mp3");
  EXPECT_FALSE(audio.done()) << "a recording is read and decoded in the background";
  Reply reply = finish(audio);
  EXPECT_EQ(reply.outcome, RequestOutcome::success);
  ASSERT_TRUE(reply.clip);
  EXPECT_EQ(reply.clip->name, "file://" + data.path().string() + "/presentation0.mp3");
  EXPECT_TRUE(http.requests().empty());
}

TEST_F(ServiceClientTest, LocalFilesOutsideTheDataFolderAreNotServed) {
  TempFolder elsewhere;
  test::writeFile(elsewhere / "secret.txt", "not for pages");
  test::writeFile(data / "notes.txt", "mine");
  // The link lies inside the data folder but its target does not, so a check of the path as
  // written would accept it; it has to be resolved first.
  std::filesystem::create_symlink(elsewhere / "secret.txt", data / "link.txt");
  // Each path must be refused for its own reason: outside the folder, leaving it through "..",
  // linked to the outside, missing, a folder instead of a file, or relative. The second begins
  // with the data folder's own path as text, so comparing prefixes alone would let it through.
  for (std::string path : {(elsewhere / "secret.txt").string(), data.path().string() + "/../" +
                               elsewhere.path().filename().string() + "/secret.txt",
                           (data / "link.txt").string(), (data / "missing.txt").string(), data.path().string(),
                           std::string("relative/notes.txt")}) {
    Reply reply = finish(client.getText("file://" + path));
    EXPECT_EQ(reply.outcome, RequestOutcome::connectionFailure) << path;
    EXPECT_TRUE(reply.body.empty()) << path;
  }
  // The counterpart to the refusals: an ordinary file in the folder is served, so the loop did not
  // pass merely because all local files are turned down.
  EXPECT_EQ(finish(client.getText("file://" + (data / "notes.txt").string())).text(), "mine");
  EXPECT_TRUE(http.requests().empty());
}

// An HTTP layer that also accepts extra certificate authorities, recording each path it is given.
// Setting accept to false makes it refuse with a reason.
class TrustingHttp : public SimHttp, public TlsTrust {
 public:
  using SimHttp::SimHttp;
  std::vector<std::filesystem::path> added;
  bool accept = true;
  bool addTrustedCaFile(const std::filesystem::path& pemFile, std::string& error) override {
    added.push_back(pemFile);
    if (!accept) error = "no certificate in file";
    return accept;
  }
};

ServiceConfig withExtraCa() {
  ServiceConfig config;
  config.ExtraCaFile = "/etc/rehearse/ca.pem";
  return config;
}

TEST(ServiceClientTls, ExtraCaFileIsHandedToTheHttpOnce) {
  double clock = 0;
  TrustingHttp http(&clock);
  SimBackground background;
  ServiceConfig config = withExtraCa();
  LogCapture log;
  ServiceClient client(http, background, config, {});
  // Comparing the whole vector checks the count as well as the path, so a second handover would
  // fail here.
  EXPECT_EQ(http.added, std::vector<std::filesystem::path>{"/etc/rehearse/ca.pem"});
  EXPECT_FALSE(log.hasError());

  // Must follow the check above, because the same capture goes on collecting and would hold this
  // client's error too.
  http.accept = false;
  ServiceClient refused(http, background, config, {});
  EXPECT_TRUE(log.hasError());
}

TEST(ServiceClientTls, ExtraCaFileWithAnHttpWithoutTlsIsAnError) {
  double clock = 0;
  SimHttp http(&clock);
  SimBackground background;
  LogCapture log;
  // SimHttp does not implement TlsTrust, so the configured file cannot be handed over, and that
  // has to be reported instead of being ignored.
  ServiceClient client(http, background, withExtraCa(), {});
  EXPECT_TRUE(log.hasError());
  // A new capture is needed because the first already holds an error. Without an extra file, the
  // same plain HTTP layer must cause no complaint.
  LogCapture quiet;
  ServiceClient withoutCa(http, background, ServiceConfig{}, {});
  EXPECT_FALSE(quiet.hasError());
}

}  // namespace
}  // namespace rehearse
