"""Request and reply records, the service's error type, and a small path-template router."""

import json
import urllib.parse


class ServiceError(Exception):
    """A failed reply: the status and the JSON body {"message": ...} the service sends."""

    def __init__(self, status, message, **extra):
        super().__init__(message)
        self.status = status
        self.body = dict(extra, message=message)


def bad_request(message):
    return ServiceError(400, message)


def not_found(message):
    return ServiceError(404, message)


def forbidden(message="you do not have permission to perform this action"):
    return ServiceError(403, message)


def conflict(message):
    return ServiceError(409, message)


class Reply:
    """A reply of a route: a status and a JSON value, or no body at all (body None)."""

    def __init__(self, status, body=None, headers=None, raw=None, content_type="application/json"):
        self.status = status
        self.body = body
        self.raw = raw
        self.headers = dict(headers or {})
        self.content_type = content_type

    def payload(self):
        if self.raw is not None:
            return self.raw if isinstance(self.raw, bytes) else self.raw.encode("utf-8")
        if self.body is None:
            return b""
        return json.dumps(self.body, ensure_ascii=False, separators=(",", ":")).encode("utf-8")


def ok(body):
    return Reply(200, body)


def created(body):
    return Reply(201, body)


def no_content():
    return Reply(204)


class Request:
    """One received request. `user` and `workspace` are filled in by the access checks."""

    def __init__(self, method, target, headers, body, secure):
        self.method = method
        self.target = target
        split = urllib.parse.urlsplit(target)
        self.raw_path = split.path
        self.query = urllib.parse.parse_qs(split.query, keep_blank_values=True)
        self.headers = headers
        self.body = body
        self.secure = secure
        self.user = None
        self.token = None
        self.workspace = None

    def header(self, name):
        return self.headers.get(name)

    def query_value(self, key, default=None):
        values = self.query.get(key)
        return values[0] if values else default

    def json(self):
        """The body as a JSON object; the service refuses anything else."""
        if not self.body:
            raise bad_request("request body is required")
        content_type = (self.header("Content-Type") or "").split(";")[0].strip().lower()
        if content_type != "application/json":
            raise ServiceError(415, "Content-Type must be application/json")
        try:
            value = json.loads(self.body.decode("utf-8"))
        except (UnicodeDecodeError, ValueError):
            raise bad_request("request body must be valid JSON")
        if not isinstance(value, dict):
            raise bad_request("request body must be a JSON object")
        return value


def split_path(raw_path):
    """Path segments, each percent-decoded on its own so that an encoded "/" stays inside its
    segment."""
    return [urllib.parse.unquote(part) for part in raw_path.split("/")[1:]]


class Router:
    def __init__(self):
        self._routes = []

    def add(self, method, template, handler):
        segments = template.split("/")[1:]
        literal_count = sum(1 for s in segments if not s.startswith("{"))
        self._routes.append((method, segments, literal_count, handler))
        # Literal segments win over parameters, so "/roles/preview" is not read as a role id.
        self._routes.sort(key=lambda route: -route[2])

    def route(self, method, raw_path):
        """The handler and path parameters for a request, or a ServiceError 404/405."""
        segments = split_path(raw_path)
        path_matched = False
        for route_method, template, _, handler in self._routes:
            params = _match(template, segments)
            if params is None:
                continue
            path_matched = True
            if route_method == method:
                return handler, params
        if path_matched:
            raise ServiceError(405, "method not allowed")
        raise not_found("route not found: " + raw_path)


def _match(template, segments):
    if len(template) != len(segments):
        return None
    params = {}
    for expected, actual in zip(template, segments):
        if expected.startswith("{"):
            if actual == "":
                return None
            params[expected[1:-1]] = actual
        elif expected != actual:
            return None
    return params
