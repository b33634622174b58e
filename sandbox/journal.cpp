#include "journal.h"

#include <openssl/evp.h>

#include "http_util.h"
#include "support/text/utf8.h"

namespace zorv::sandbox {

uint64_t Journal::Record(JournalEntry entry) {
  std::lock_guard lock(mu_);
  entry.sequence = next_++;
  entries_.push_back(std::move(entry));
  while (entries_.size() > kCapacity) entries_.pop_front();
  return entries_.back().sequence;
}

void Journal::Answered(uint64_t sequence, int status, int faultRule) {
  std::lock_guard lock(mu_);
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->sequence == sequence) {
      it->status = status;
      it->faultRule = faultRule;
      return;
    }
  }
}

json::Value Journal::ToJson(uint64_t since) const {
  std::lock_guard lock(mu_);
  json::Value list = json::Value::MakeArray();
  for (const auto& e : entries_) {
    if (e.sequence <= since) continue;
    json::Value v = json::Value::MakeObject();
    v["sequence"] = e.sequence;
    v["method"] = e.method;
    v["path"] = e.target;
    json::Value headers = json::Value::MakeObject();
    for (const auto& [name, value] : e.headers) {
      json::Value& h = headers[Lower(name)];
      h = h.IsString() ? json::Value(h.AsString() + ", " + value) : json::Value(value);
    }
    v["headers"] = std::move(headers);
    if (ValidUtf8(e.body)) {
      v["body"] = e.body;
    } else {
      v["bodyBase64"] = Base64(e.body);
    }
    v["status"] = e.status;
    if (e.faultRule != 0) v["faultRule"] = e.faultRule;
    list.PushBack(std::move(v));
  }
  json::Value out = json::Value::MakeObject();
  out["requests"] = std::move(list);
  return out;
}

void Journal::Clear() {
  std::lock_guard lock(mu_);
  entries_.clear();
}

bool ValidUtf8(const std::string& text) { return text::IsValidUtf8(text); }

std::string Base64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

bool DecodeBase64(const std::string& text, std::string& out) {
  if (text.size() % 4 != 0) return false;
  for (char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '+' || c == '/' || c == '=';
    if (!ok) return false;
  }
  out.assign(3 * text.size() / 4 + 1, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) return false;
  size_t size = static_cast<size_t>(n);
  // EVP_DecodeBlock counts the padding as zero bytes.
  if (!text.empty() && text.back() == '=') --size;
  if (text.size() > 1 && text[text.size() - 2] == '=') --size;
  out.resize(size);
  return true;
}

}  // namespace zorv::sandbox
