/*
 * Wraps one OpenSSL RSA key and encrypts or decrypts single messages with PKCS#1 v1.5 padding. A
 * key is either generated, with its private half, or built from a public modulus and exponent. For
 * XML input, ParsePublicXml walks the text with XmlReader and decodes the two numbers, then
 * FromPublicParameters checks them and loads them into OpenSSL. Keys built that way are marked as
 * public only, and Decrypt refuses them.
 */
#include "engine/crypto/RsaKey.hpp"

#include "engine/crypto/Base64.hpp"
#include "engine/crypto/OpenSsl.hpp"

#include <algorithm>

namespace engine::crypto {
namespace {

// The least that PKCS#1 v1.5 encryption padding takes from a block: a 256-byte modulus leaves 245
// bytes for the message.
constexpr std::size_t kPkcs1Overhead = 11;
// Larger public exponents only slow every encryption down; common keys use 65537.
constexpr std::size_t kMaxExponentBytes = 8;

// Lets byte counts stand for magnitude: 00 01 00 01 becomes 01 00 01. An all-zero value becomes
// empty, which FromPublicParameters refuses.
Bytes TrimLeadingZeros(ByteView value) {
    std::size_t first = 0;
    while (first < value.size() && value[first] == 0) ++first;
    return Bytes(value.begin() + static_cast<std::ptrdiff_t>(first), value.end());
}

// OpenSSL allocates the number because raw starts as null, and the owner below frees it. The
// result is big-endian without leading zeros.
std::optional<Bytes> GetBn(EVP_PKEY* key, const char* name) {
    BIGNUM* raw = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &raw) != 1) return std::nullopt;
    ossl::Ptr<BIGNUM> bn(raw);
    Bytes out(static_cast<std::size_t>(BN_num_bytes(bn.get())));
    BN_bn2bin(bn.get(), out.data());
    return out;
}

// A small strict reader for the one XML shape peers send.
class XmlReader {
public:
    // Only a view is kept, so the text must outlive the reader and the values Element returns.
    explicit XmlReader(std::string_view text) : text_(text) {}

    void SkipBlanks() {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    }
    // The position moves only on a match, so optional parts can be tried and ignored. Methods that
    // chain several calls may stop halfway, and their callers must then give up.
    bool Take(std::string_view literal) {
        if (text_.substr(pos_, literal.size()) != literal) return false;
        pos_ += literal.size();
        return true;
    }
    bool AtEnd() const { return pos_ == text_.size(); }

    // "<?xml ... ?>" when present.
    bool SkipDeclaration() {
        // A missing declaration counts as success; one that is opened but not closed fails.
        if (!Take("<?xml")) return true;
        const auto end = text_.find("?>", pos_);
        if (end == std::string_view::npos) return false;
        pos_ = end + 2;
        return true;
    }

    // "<Name" then optional attributes name="value" or name='value', then ">".
    bool OpenRoot(std::string_view name) {
        if (!Take("<") || !Take(name)) return false;
        for (;;) {
            // Comparing positions also guards the name: after "<RSAParametersX" neither a blank
            // nor ">" follows the matched part, so the longer name is refused.
            const std::size_t before = pos_;
            SkipBlanks();
            if (Take(">")) return true;
            if (pos_ == before) return false;  // attributes need a blank in front
            if (!SkipAttribute()) return false;
        }
    }

    // "<Name>" text "</Name>"; the text runs to the next '<'.
    std::optional<std::string_view> Element(std::string_view name) {
        // The tag must be exact, with no blanks or attributes inside it.
        if (!Take("<") || !Take(name) || !Take(">")) return std::nullopt;
        const auto end = text_.find('<', pos_);
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view value = text_.substr(pos_, end - pos_);
        // Stopping at the '<' means a nested element fails here, since the closing tag must come
        // next. The value is not trimmed, so blanks in it make Base64::Decode refuse it.
        pos_ = end;
        if (!Take("</") || !Take(name) || !Take(">")) return std::nullopt;
        return value;
    }

private:
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static bool IsNameChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '_' ||
               c == '-' || c == '.';
    }
    // Steps over one attribute and discards its value; a missing name, equals sign or matching
    // quote fails.
    bool SkipAttribute() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
        if (pos_ == start) return false;
        SkipBlanks();
        if (!Take("=")) return false;
        SkipBlanks();
        if (pos_ >= text_.size()) return false;
        const char quote = text_[pos_];
        if (quote != '"' && quote != '\'') return false;
        const auto end = text_.find(quote, pos_ + 1);
        if (end == std::string_view::npos) return false;
        // XML does not allow a raw '<' inside an attribute value.
        if (text_.substr(pos_ + 1, end - pos_ - 1).find('<') != std::string_view::npos) return false;
        pos_ = end + 1;
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// Accepts exactly one root holding Modulus and then Exponent, in that order, with blanks allowed
// between the parts. The numbers themselves are judged later, in FromPublicParameters.
std::optional<RsaPublicParameters> ParsePublicXml(std::string_view xml) {
    if (xml.size() > RsaKey::kMaxXmlSize) return std::nullopt;
    // No entity or character references, DTDs, comments or CDATA: Base64 needs none.
    if (xml.find('&') != std::string_view::npos || xml.find("<!") != std::string_view::npos) {
        return std::nullopt;
    }
    XmlReader reader(xml);
    // A UTF-8 byte order mark is optional, so the result is ignored.
    reader.Take("\xEF\xBB\xBF");
    reader.SkipBlanks();
    if (!reader.SkipDeclaration()) return std::nullopt;
    reader.SkipBlanks();
    if (!reader.OpenRoot("RSAParameters")) return std::nullopt;
    reader.SkipBlanks();
    const auto modulus = reader.Element("Modulus");
    if (!modulus) return std::nullopt;
    reader.SkipBlanks();
    const auto exponent = reader.Element("Exponent");
    if (!exponent) return std::nullopt;
    reader.SkipBlanks();
    if (!reader.Take("</RSAParameters>")) return std::nullopt;
    reader.SkipBlanks();
    // Anything but blanks after the root refuses the text.
    if (!reader.AtEnd()) return std::nullopt;

    auto n = Base64::Decode(*modulus);
    auto e = Base64::Decode(*exponent);
    if (!n || !e) return std::nullopt;
    return RsaPublicParameters{std::move(*n), std::move(*e)};
}

}  // namespace

void RsaKey::Free::operator()(evp_pkey_st* key) const { EVP_PKEY_free(key); }

// Takes over the handle, which the caller must not free afterwards.
RsaKey::RsaKey(evp_pkey_st* key, bool hasPrivate) : key_(key), hasPrivate_(hasPrivate) {}
RsaKey::RsaKey(RsaKey&&) noexcept = default;
RsaKey& RsaKey::operator=(RsaKey&&) noexcept = default;
RsaKey::~RsaKey() = default;

std::optional<RsaKey> RsaKey::Generate(int bits) {
    // The check precedes the cast to size_t, which would turn a negative count into a huge one.
    if (bits < kMinBits || bits > kMaxBits) return std::nullopt;
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(bits));
    if (!key) return std::nullopt;
    return RsaKey(key, true);
}

std::optional<RsaKey> RsaKey::FromPublicXml(std::string_view xml) {
    const auto parameters = ParsePublicXml(xml);
    if (!parameters) return std::nullopt;
    return FromPublicParameters(*parameters);
}

std::optional<RsaKey> RsaKey::FromPublicParameters(const RsaPublicParameters& parameters) {
    const Bytes n = TrimLeadingZeros(parameters.modulus);
    const Bytes e = TrimLeadingZeros(parameters.exponent);
    // Cheap checks before the library sees the numbers: size, odd modulus, an odd
    // exponent of at least 3 that is smaller than the modulus.
    if (n.empty() || n.size() * 8 > static_cast<std::size_t>(kMaxBits)) return std::nullopt;
    // The numbers are big-endian, so the last byte holds the lowest bit.
    if ((n.back() & 1) == 0) return std::nullopt;
    // With leading zeros gone, fewer bytes means a smaller number, so this proves the exponent is
    // below the modulus.
    if (e.empty() || e.size() > kMaxExponentBytes || e.size() >= n.size()) return std::nullopt;
    // Among odd values only 1 is below 3, and it always fits in one byte.
    if ((e.back() & 1) == 0 || (e.size() == 1 && e[0] < 3)) return std::nullopt;

    ossl::Ptr<BIGNUM> bnN(BN_bin2bn(n.data(), static_cast<int>(n.size()), nullptr));
    ossl::Ptr<BIGNUM> bnE(BN_bin2bn(e.data(), static_cast<int>(e.size()), nullptr));
    // The earlier size check counts whole bytes and sets only the upper limit. The lower limit
    // needs exact bits: a leading byte of 0x01 adds one bit, not eight.
    if (!bnN || !bnE || BN_num_bits(bnN.get()) < kMinBits) return std::nullopt;

    ossl::Ptr<OSSL_PARAM_BLD> builder(OSSL_PARAM_BLD_new());
    if (!builder || OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, bnN.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, bnE.get()) != 1) {
        return std::nullopt;
    }
    // The builder refers to the two numbers until this call copies them out, so bnN and bnE must
    // live at least this long.
    ossl::Ptr<OSSL_PARAM> params(OSSL_PARAM_BLD_to_param(builder.get()));
    ossl::Ptr<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1) return std::nullopt;
    EVP_PKEY* key = nullptr;
    if (EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1 || !key) return std::nullopt;
    // Wrapped before the last check, so that a refusal still frees the key.
    RsaKey result(key, false);
    if (result.Bits() < kMinBits) return std::nullopt;
    return result;
}

int RsaKey::Bits() const { return key_ ? EVP_PKEY_get_bits(key_.get()) : 0; }

// A part that cannot be read stays empty, as do both when there is no key.
RsaPublicParameters RsaKey::PublicParameters() const {
    RsaPublicParameters out;
    if (!key_) return out;
    if (auto n = GetBn(key_.get(), OSSL_PKEY_PARAM_RSA_N)) out.modulus = std::move(*n);
    if (auto e = GetBn(key_.get(), OSSL_PKEY_PARAM_RSA_E)) out.exponent = std::move(*e);
    return out;
}

// Writes the element order and names that ParsePublicXml expects, so a usable key can be read back
// by FromPublicXml.
std::string RsaKey::PublicXml() const {
    const RsaPublicParameters p = PublicParameters();
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<RSAParameters>\n  <Modulus>";
    xml += Base64::Encode(p.modulus);
    xml += "</Modulus>\n  <Exponent>";
    xml += Base64::Encode(p.exponent);
    xml += "</Exponent>\n</RSAParameters>";
    return xml;
}

std::size_t RsaKey::MaxPlaintextSize() const {
    const auto size = key_ ? static_cast<std::size_t>(EVP_PKEY_get_size(key_.get())) : 0;
    // The comparison keeps the unsigned subtraction from wrapping, and a missing key gives 0.
    return size > kPkcs1Overhead ? size - kPkcs1Overhead : 0;
}

std::optional<Bytes> RsaKey::Encrypt(ByteView plaintext) const {
    if (!key_ || plaintext.size() > MaxPlaintextSize()) return std::nullopt;
    ossl::Ptr<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key_.get(), nullptr));
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1) {
        return std::nullopt;
    }
    static const std::uint8_t kEmpty = 0;
    // An empty message is allowed, but its view may hold a null pointer, so a real address is
    // passed with length 0.
    const std::uint8_t* in = plaintext.empty() ? &kEmpty : plaintext.data();
    std::size_t size = 0;
    // With a null output the library only reports the buffer size needed; the second call encrypts
    // and sets the length written.
    if (EVP_PKEY_encrypt(ctx.get(), nullptr, &size, in, plaintext.size()) != 1) return std::nullopt;
    Bytes out(size);
    if (EVP_PKEY_encrypt(ctx.get(), out.data(), &size, in, plaintext.size()) != 1) return std::nullopt;
    out.resize(size);
    return out;
}

std::optional<Bytes> RsaKey::Decrypt(ByteView ciphertext) const {
    if (!key_ || !hasPrivate_) return std::nullopt;
    // An RSA ciphertext is exactly as long as the modulus, so other lengths are refused early.
    if (ciphertext.size() != static_cast<std::size_t>(EVP_PKEY_get_size(key_.get()))) return std::nullopt;
    ossl::Ptr<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key_.get(), nullptr));
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1) {
        return std::nullopt;
    }
    std::size_t size = 0;
    if (EVP_PKEY_decrypt(ctx.get(), nullptr, &size, ciphertext.data(), ciphertext.size()) != 1) {
        return std::nullopt;
    }
    Bytes out(size);
    if (EVP_PKEY_decrypt(ctx.get(), out.data(), &size, ciphertext.data(), ciphertext.size()) != 1) {
        // Wipes whatever the failed call left in the buffer before it is freed.
        OPENSSL_cleanse(out.data(), out.size());
        return std::nullopt;
    }
    // The first call gave an upper bound; size now holds the real message length without padding.
    out.resize(size);
    return out;
}

}  // namespace engine::crypto
