"""The service's root page (what `velm status` probes) and the published release manifest."""

from .router import Reply, not_found, ok

DEFAULT_MANIFEST_PATH = "/velm/latest.json"


def register(router, state):
    def root(request):
        return ok({"service": "Velmora", "status": "ok"})

    router.add("GET", "/", root)


def release_reply(state, request):
    """The manifest reply when the request asks for the published manifest, else None.

    The manifest path can be set by tests, so it is matched here rather than by a fixed route."""
    release = state.release
    path = release["path"] if release else DEFAULT_MANIFEST_PATH
    if request.method != "GET" or request.raw_path != path:
        return None
    if release is None:
        raise not_found("no release has been published")
    return Reply(release["status"], raw=release["body"], content_type=release["contentType"])
